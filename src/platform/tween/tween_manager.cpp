/*
 * Steps tweens through their lives: Create queues a slot as Waiting, Step walks the queue, and
 * Advance reads the start once, moves time on, applies the eased value and completes. User
 * callables run in the middle of this and may make, restart or kill tweens, so the code compares
 * generations after them and postpones recycling to the end of the step. Slots are reused; the
 * generation tells an old handle from the slot's present tween.
 */
#include "platform/tween/tween_manager.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace Engine {
namespace {

// Generations are unique across managers, so a handle kept from an earlier runtime never
// matches a tween of a later one.
std::uint32_t g_lastGeneration = 0;

std::uint32_t NextGeneration() {
  // Zero marks a free slot and the empty handle, so the counter skips it when it wraps.
  if (++g_lastGeneration == 0) ++g_lastGeneration;
  return g_lastGeneration;
}

}  // namespace

TweenManager& TweenManager::Current() { return Runtime::Current().Module<TweenManager>(); }

TweenManager* TweenManager::Find() { return Runtime::Exists() ? Runtime::Current().FindModule<TweenManager>() : nullptr; }

void TweenManager::RunHook(FrameHook) { Step(_runtime.GetClock().deltaTime); }

TweenSlot& TweenManager::Create(Ref<Object> target, float duration) {
  std::uint32_t index = 0;
  if (!_free.empty()) {
    index = _free.back();
    _free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(_slots.size());
    _slots.emplace_back();
  }
  TweenSlot& slot = _slots[index];
  // A reused slot still holds the last tween's settings and times, as Clear drops just the
  // references and callables.
  slot = TweenSlot{};
  slot.index = index;
  slot.generation = NextGeneration();
  slot.phase = TweenPhase::Waiting;
  slot.duration = duration;
  // Step raises the index before walking: made at index 4, the tween may run in step 5; made
  // during step 5, it waits for step 6.
  slot.firstStep = _stepIndex + 1;
  slot.target = target;
  _order.push_back(HandleOf(slot));
  return slot;
}

TweenSlot* TweenManager::Resolve(Tween handle) {
  // Free slots have generation 0 too, so without this test the empty handle would match a free
  // slot 0.
  if (handle._generation == 0 || handle._index >= _slots.size()) return nullptr;
  TweenSlot& slot = _slots[handle._index];
  return slot.generation == handle._generation ? &slot : nullptr;
}

const TweenSlot* TweenManager::Resolve(Tween handle) const { return const_cast<TweenManager*>(this)->Resolve(handle); }

void TweenManager::Kill(Tween handle) {
  if (TweenSlot* slot = Resolve(handle)) Release(*slot);
}

void TweenManager::Restart(Tween handle) {
  TweenSlot* slot = Resolve(handle);
  // A waiting tween has not read its start yet; marking it Playing would skip ReadStart and
  // animate from the blank defaults.
  if (!slot || slot->phase == TweenPhase::Waiting) return;
  slot->phase = TweenPhase::Playing;
  slot->loopsDone = 0;
  slot->loopElapsed = 0.0;
  slot->firstStep = _stepIndex + 1;
}

std::size_t TweenManager::ActiveCount() const { return _slots.size() - _free.size() - _releasedInStep.size(); }

void TweenManager::Step(double deltaSeconds) {
  ++_stepIndex;
  _stepping = true;
  // Tweens made during the walk are appended and wait for the next step.
  const std::size_t count = _order.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Tween handle = _order[i];
    TweenSlot& slot = _slots[handle._index];
    if (slot.generation != handle._generation || slot.phase == TweenPhase::Complete) continue;
    if (slot.firstStep > _stepIndex) continue;
    Advance(slot, deltaSeconds);
  }
  // Reset before the recycling below: if destroying a callable kills another tween, Release then
  // puts it straight on the free list and does not grow the list being walked.
  _stepping = false;

  if (_orderHasStale) {
    std::erase_if(_order, [this](Tween handle) { return _slots[handle._index].generation != handle._generation; });
    _orderHasStale = false;
  }
  for (const std::uint32_t index : _releasedInStep) {
    Clear(_slots[index]);
    _free.push_back(index);
  }
  _releasedInStep.clear();
}

void TweenManager::Advance(TweenSlot& slot, double deltaSeconds) {
  // A destroyed target is never read or written again.
  if (!slot.target.IsAlive()) {
    Release(slot);
    return;
  }
  const std::uint32_t generation = slot.generation;
  if (slot.phase == TweenPhase::Waiting) {
    ReadStart(slot);
    // The getter may have killed this tween; going on would turn a released slot back to Playing.
    if (slot.generation != generation) return;
    slot.phase = TweenPhase::Playing;
  }

  const double duration = slot.duration;
  const bool yoyo = slot.loopType == LoopType::Yoyo;
  // A duration of zero or less ends in the first step and never reaches the divisions below.
  bool done = duration <= 0.0;
  if (!done) {
    slot.loopElapsed += deltaSeconds;
    // Frame deltas rarely add up to a float duration exactly; a loop that is within a millionth
    // of its end is over, so a one-second tween takes 60 frames at 60 per second and not 61.
    const double tolerance = duration * 1e-6;
    if (slot.loopElapsed + tolerance >= duration) {
      // One long frame can finish several loops. With duration 1, elapsed 2.25, loops 5 and one
      // done, wraps is 2: three are done and 0.25 is carried over, which Yoyo plays as 0.75.
      const double wraps = std::floor((slot.loopElapsed + tolerance) / duration);
      if (slot.loops >= 0 && slot.loopsDone + wraps >= slot.loops) {
        done = true;
      } else {
        // Endless loops only need the parity of the count.
        slot.loopsDone = slot.loops >= 0 ? slot.loopsDone + static_cast<int>(wraps)
                                         : static_cast<int>(std::fmod(slot.loopsDone + wraps, 2.0));
        // The tolerance can count a loop just short of its end, which would leave a tiny negative
        // time.
        slot.loopElapsed = std::max(0.0, slot.loopElapsed - wraps * duration);
      }
    }
  }

  float progress = 1.0f;
  if (done) {
    if (yoyo && slot.loops > 0 && slot.loops % 2 == 0) progress = 0.0f;
  } else {
    progress = static_cast<float>(slot.loopElapsed / duration);
    // The way back plays the way out in reverse, ease included.
    if (yoyo && slot.loopsDone % 2 == 1) progress = 1.0f - progress;
  }
  Apply(slot, EvaluateEase(slot.ease, progress));
  if (done && slot.generation == generation) Complete(slot);
}

void TweenManager::ReadStart(TweenSlot& slot) {
  Transform* transform = slot.transform;
  switch (slot.property) {
    case TweenProperty::Float:
      slot.start.x = slot.getFloat();
      break;
    case TweenProperty::Vector:
      slot.start = slot.getVector();
      break;
    case TweenProperty::WorldAxis:
      slot.start.x = transform->Position()[slot.axis];
      break;
    case TweenProperty::LocalScale:
      slot.start = transform->LocalScale();
      break;
    case TweenProperty::LocalRotation: {
      slot.startRotation = transform->LocalRotation();
      const Vector3 euler = slot.relative ? ToEuler(slot.startRotation) + slot.given : slot.given;
      slot.endRotation = FromEuler(euler);
      return;
    }
    case TweenProperty::LocalEulerAngles:
      slot.start = ToEuler(transform->LocalRotation());
      break;
  }
  slot.end = slot.relative ? slot.start + slot.given : slot.given;
}

void TweenManager::Apply(TweenSlot& slot, float eased) {
  Transform* transform = slot.transform;
  switch (slot.property) {
    case TweenProperty::Float:
      slot.setFloat(std::lerp(slot.start.x, slot.end.x, eased));
      break;
    case TweenProperty::Vector:
      slot.setVector(glm::mix(slot.start, slot.end, eased));
      break;
    case TweenProperty::WorldAxis: {
      // Only this axis: the others may be moved by something else meanwhile.
      Vector3 position = transform->Position();
      position[slot.axis] = std::lerp(slot.start.x, slot.end.x, eased);
      transform->SetPosition(position);
      break;
    }
    case TweenProperty::LocalScale:
      transform->SetLocalScale(glm::mix(slot.start, slot.end, eased));
      break;
    case TweenProperty::LocalRotation:
      // Exact ends; in between (and past them, for overshooting eases) the shortest arc.
      if (eased == 0.0f)
        transform->SetLocalRotation(slot.startRotation);
      else if (eased == 1.0f)
        transform->SetLocalRotation(slot.endRotation);
      else
        transform->SetLocalRotation(glm::slerp(slot.startRotation, slot.endRotation, eased));
      break;
    case TweenProperty::LocalEulerAngles:
      // From yaw 350 to yaw 10, halfway is 180: the angles are not wrapped.
      transform->SetLocalEulerAngles(glm::mix(slot.start, slot.end, eased));
      break;
  }
}

void TweenManager::Complete(TweenSlot& slot) {
  // Set before the callback, so that a Restart inside it changes the phase and the test at the end
  // keeps the tween.
  slot.phase = TweenPhase::Complete;
  const std::uint32_t generation = slot.generation;
  if (slot.onComplete) {
    // Run it from here: the callback may kill its own tween, which clears the slot.
    std::function<void()> callback = std::move(slot.onComplete);
    // A moved-from function may hold anything; null lets the check below see whether the callback
    // set a new one.
    slot.onComplete = nullptr;
    callback();
    if (slot.generation != generation) return;
    if (!slot.onComplete) slot.onComplete = std::move(callback);
  }
  if (slot.phase == TweenPhase::Complete && !slot.keepAlive) Release(slot);
}

void TweenManager::Release(TweenSlot& slot) {
  slot.phase = TweenPhase::Free;
  slot.generation = 0;
  _orderHasStale = true;
  // During a step the index stays off the free list, so Create cannot hand out a slot that Advance
  // still refers to.
  if (_stepping) {
    _releasedInStep.push_back(slot.index);
  } else {
    Clear(slot);
    _free.push_back(slot.index);
  }
}

void TweenManager::Clear(TweenSlot& slot) {
  slot.target.Reset();
  slot.transform = nullptr;
  slot.getFloat = nullptr;
  slot.setFloat = nullptr;
  slot.getVector = nullptr;
  slot.setVector = nullptr;
  slot.onComplete = nullptr;
}

}  // namespace Engine
