/*
 * Creates tweens driven by callables and forwards handle calls to the manager's slots. To makes
 * the manager if needed, while calls on a handle look for an existing one and do nothing, or read
 * false, when the handle no longer matches a slot. Settings are written straight into the slot,
 * where the next step picks them up.
 */
#include "platform/tween/tween.h"

#include <algorithm>

#include "platform/tween/tween_manager.h"

namespace Engine {
namespace {

// The tween behind a handle; none when it is stale or no manager exists.
TweenSlot* Find(Tween handle) {
  TweenManager* manager = TweenManager::Find();
  return manager ? manager->Resolve(handle) : nullptr;
}

}  // namespace

Tween Tween::To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float end,
                float duration) {
  TweenManager& manager = TweenManager::Current();
  TweenSlot& slot = manager.Create(target, duration);
  slot.property = TweenProperty::Float;
  slot.getFloat = std::move(getter);
  slot.setFloat = std::move(setter);
  // A float travels in the x of the vector fields, so ReadStart can compute the end of floats and
  // vectors with the same code.
  slot.given.x = end;
  return manager.HandleOf(slot);
}

Tween Tween::To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                const Vector3& end, float duration) {
  TweenManager& manager = TweenManager::Current();
  TweenSlot& slot = manager.Create(target, duration);
  slot.property = TweenProperty::Vector;
  slot.getVector = std::move(getter);
  slot.setVector = std::move(setter);
  slot.given = end;
  return manager.HandleOf(slot);
}

Tween Tween::SetEase(Ease ease) const {
  if (TweenSlot* slot = Find(*this)) slot->ease = ease;
  return *this;
}

Tween Tween::SetLoops(int count, LoopType type) const {
  if (TweenSlot* slot = Find(*this)) {
    // -5 becomes -1 and 0 becomes 1, so a count that is not negative is at least 1 when Advance
    // compares it with the loops done.
    slot->loops = count < 0 ? -1 : std::max(count, 1);
    slot->loopType = type;
  }
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  if (TweenSlot* slot = Find(*this)) slot->relative = relative;
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  if (TweenSlot* slot = Find(*this)) slot->onComplete = std::move(callback);
  return *this;
}

Tween Tween::SetKeepAlive(bool keepAlive) const {
  if (TweenSlot* slot = Find(*this)) slot->keepAlive = keepAlive;
  return *this;
}

void Tween::Kill() const {
  if (TweenManager* manager = TweenManager::Find()) manager->Kill(*this);
}

void Tween::Restart() const {
  if (TweenManager* manager = TweenManager::Find()) manager->Restart(*this);
}

bool Tween::IsActive() const { return Find(*this) != nullptr; }

bool Tween::IsPlaying() const {
  const TweenSlot* slot = Find(*this);
  return slot && (slot->phase == TweenPhase::Waiting || slot->phase == TweenPhase::Playing);
}

bool Tween::IsComplete() const {
  // Without keep-alive this reads true only while the completion callback runs, since Complete
  // releases the slot right after it.
  const TweenSlot* slot = Find(*this);
  return slot && slot->phase == TweenPhase::Complete;
}

}  // namespace Engine
