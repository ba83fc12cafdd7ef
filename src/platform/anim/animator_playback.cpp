// The animator's state machine at run time: binding a controller to the object, transitions,
// clip time and events, and the pose.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/load_report.h"
#include "platform/assets/response_binding.h"
#include "platform/assets/type_registry.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"

namespace Engine {

// Tries the operation on each component of the object and hands every fitting call to `bound`, so
// one event may reach several components. It succeeds if at least one fits; mismatches on the
// others are then dropped.
bool BindAnimationEvent(SceneObject& object, const std::string& call, const Json& arguments, ReadContext& context,
                        const std::function<void(Component&, std::function<void(Object&)>)>& bound) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  bool found = false;
  std::string firstProblem;
  for (const auto& component : object.Components()) {
    const TypeInfo* type = registry.TypeOf(*component);
    if (!type) continue;
    const std::vector<const OperationInfo*> overloads = registry.FindOperations(*type, call);
    if (overloads.empty()) continue;
    // Each component gets its own report, so a failed trial does not reach the caller's context
    // while another component may still fit.
    LoadReport problems;
    ReadContext trial(problems, context.File(), context.Resolver());
    OverloadChoice chosen;
    if (ChooseOverload(overloads, &arguments, nullptr, trial, chosen) && chosen.fixedCall) {
      bound(*component, std::move(chosen.fixedCall));
      found = true;
    } else if (firstProblem.empty() && problems.HasErrors()) {
      firstProblem = type->name + "." + call + ": " + problems.Issues().front().message;
    }
  }
  if (found) return true;
  // Bind reads the first issue after a false result, so failure has to leave an error behind. An
  // argument mismatch is preferred to the general message because it says more.
  context.Error(firstProblem.empty() ? "no component of object '" + object.Name() + "' has an operation " + call
                                     : firstProblem);
  return false;
}

Animator::Animator() = default;

Animator::~Animator() {
  // Find is used instead of Current so that destroying an animator cannot create the system, for
  // instance during shutdown.
  if (AnimatorSystem* system = AnimatorSystem::Find()) system->Remove(*this);
}

// The binding, its rest pose and the parameter values are left alone, so a trigger set while the
// animator was off still counts on the first step.
void Animator::OnEnable() {
  // Enabling starts the machine again in its default state, on the next step.
  _current = {};
  _previous = {};
  ++_serial;
  AnimatorSystem::Current().Add(*this);
}

// The playback is kept, so CurrentState goes on naming the last state until the animator is
// enabled again. The transforms stay in their last pose.
void Animator::OnDisable() {
  ++_serial;
  if (AnimatorSystem* system = AnimatorSystem::Find()) system->Remove(*this);
}

std::string_view Animator::CurrentState() const {
  if (!_bound || _current.state < 0) return {};
  return _bound->states[static_cast<std::size_t>(_current.state)].name;
}

// Tables are rebuilt only when the controller pointer changes. Children or components added to the
// object afterwards are not picked up by tracks and events already bound.
bool Animator::Bind() {
  const AnimatorController* machine = controller.Get();
  if (!machine || machine->states.empty() || !IsAttached()) return false;
  if (machine == _bound) return true;
  _bound = machine;
  _current = {};
  _previous = {};
  ++_serial;
  Values();
  _slots.clear();
  _stateTracks.clear();
  _trackSlots.clear();
  _stateEvents.clear();
  _eventCalls.clear();
  _calls.clear();

  SceneObject& owner = GetSceneObject();
  const std::string& ownerName = owner.Name();
  const auto& clips = machine->StateClips();
  for (std::size_t s = 0; s < clips.size(); ++s) {
    // Both starts are pushed before the null check, so they stay parallel to the states. If state
    // 0 has 2 tracks and state 1 has 3, the starts are 0 and 2, and track 1 of state 1 is at
    // _trackSlots[3].
    _stateTracks.push_back(_trackSlots.size());
    _stateEvents.push_back(_eventCalls.size());
    const ClipContent* clip = clips[s];
    if (!clip) continue;
    for (const AnimationTrack& track : clip->tracks) {
      Transform* target = track.path.empty() ? &owner.GetTransform() : owner.GetTransform().Find(track.path);
      if (!target) {
        Diagnostics::Warning("animator on '" + ownerName + "': no child '" + track.path + "' for a track of state '" +
                             machine->states[s].name + "'; the track is left out");
        // The -1 holds the track's place; without it the later tracks of this state would read
        // their neighbour's slot.
        _trackSlots.push_back(-1);
        continue;
      }
      const int property = static_cast<int>(track.property);
      // States driving the same property of the same transform share a slot, which lets a blend
      // mix their values by index.
      int slot = -1;
      for (std::size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i].transform.Get() == target && _slots[i].property == property) slot = static_cast<int>(i);
      }
      if (slot < 0) {
        // Read before this binding writes a pose. A blend uses it for a property that only one of
        // the two states drives.
        Vector3 rest = track.property == AnimatedProperty::Position ? target->LocalPosition()
                       : track.property == AnimatedProperty::Scale  ? target->LocalScale()
                                                                    : target->LocalEulerAngles();
        slot = static_cast<int>(_slots.size());
        _slots.push_back({Ref<Transform>(target), property, rest});
      }
      _trackSlots.push_back(slot);
    }
    for (const AnimationEventKey& event : clip->events) {
      const auto begin = static_cast<std::uint32_t>(_calls.size());
      LoadReport problems;
      ReadContext reading(problems, machine->File(), machine->Resolver());
      const bool ok = BindAnimationEvent(owner, event.call, event.args.values, reading,
                                         [this](Component& target, std::function<void(Object&)> call) {
                                           // The target is held as a Ref next to its call, so
                                           // FireEvents can check that the component still exists
                                           // before calling.
                                           _calls.push_back({Ref<Object>(&target), std::move(call)});
                                         });
      if (!ok) {
        Diagnostics::Warning("animator on '" + ownerName + "': the event " + event.call + " of state '" +
                             machine->states[s].name + "' does nothing: " + problems.Issues().front().message);
      }
      // An event that failed to bind still gets an entry, with an empty range, to keep event
      // indices aligned. An event on two components followed by a failed one gives (0, 2) and (2,
      // 2).
      _eventCalls.emplace_back(begin, static_cast<std::uint32_t>(_calls.size()));
    }
  }
  _currentPose.assign(_slots.size(), Vector3(0.0f));
  _previousPose.assign(_slots.size(), Vector3(0.0f));
  _touched.assign(_slots.size(), 0);
  return true;
}

// May be called before the first step, since it binds by itself. Playing the state already current
// restarts its clip.
void Animator::Play(const std::string& stateName) {
  if (!Bind()) {
    Diagnostics::Warning("animator on '" + (IsAttached() ? GetSceneObject().Name() : std::string("(no object)")) +
                         "': Play(\"" + stateName + "\") without a controller does nothing");
    return;
  }
  const int state = _bound->FindState(stateName);
  if (state < 0) {
    Diagnostics::Warning("animator on '" + GetSceneObject().Name() + "': Play(\"" + stateName +
                         "\"): the controller has no such state; nothing changes");
    return;
  }
  _previous = {};
  Enter(state, 0.0f);
}

void Animator::Enter(int state, float blend) {
  // The outgoing playback is copied whole, so it continues from where it was. Only one is kept: if
  // B interrupts A and C then interrupts B during the blend, C mixes with B and A is dropped at
  // once. The first state entered has nothing to blend from.
  if (blend > 0.0f && _current.state >= 0) {
    _previous = _current;
    _blendElapsed = 0.0;
    _blendDuration = blend;
  } else {
    _previous = {};
  }
  _current = {};
  _current.state = state;
  ++_serial;
}

// Fires at most one transition per call, so a chain of transitions takes one step for each. Needs
// a current state, because exit times look up its clip.
bool Animator::CheckTransitions() {
  std::vector<Value>& values = Values();
  const auto holds = [&](const AnimatorController::Transition& transition) {
    if (transition.hasExitTime) {
      const ClipContent* clip = _bound->StateClips()[static_cast<std::size_t>(_current.state)];
      const double length = clip ? clip->duration : 0.0;
      // `played` runs on across loops and past the end of a clip that does not loop, so exit times
      // above 1 work for both: 1.5 on a 2 second clip holds from 3 seconds on. Without a clip the
      // length is 0 and the exit time holds at once.
      if (_current.played < transition.exitTime * length) return false;
    }
    for (const AnimatorController::Condition& condition : transition.conditions) {
      if (values[static_cast<std::size_t>(condition.parameter)].value != condition.value) return false;
    }
    return true;
  };
  const auto& transitions = _bound->Transitions();
  // Any-state transitions first, then the current state's.
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorController::Transition& transition : transitions) {
      // Only the any-state pass skips the current state. A transition that names the same state in
      // `from` and `to` is allowed and restarts it.
      if (pass == 0 ? transition.from >= 0 || transition.to == _current.state : transition.from != _current.state) {
        continue;
      }
      if (!holds(transition)) continue;
      // Triggers are cleared only once the whole transition holds, so one that waits for another
      // condition or an exit time stays set.
      for (const AnimatorController::Condition& condition : transition.conditions) {
        if (condition.isTrigger) values[static_cast<std::size_t>(condition.parameter)].value = false;
      }
      Enter(transition.to, transition.blend);
      return true;
    }
  }
  return false;
}

// Fires the events in [from, to), or [from, to] with includeTo. The open end keeps an event on a
// step boundary from firing twice: with steps 0 to 0.5 and 0.5 to 1, an event at 0.5 fires in the
// second. The events must be sorted by time for the binary search, and the state must have a clip.
bool Animator::FireEvents(const Playback& playback, double from, double to, bool includeTo) {
  const std::size_t state = static_cast<std::size_t>(playback.state);
  const ClipContent& clip = *_bound->StateClips()[state];
  const auto& events = clip.events;
  auto it = std::lower_bound(events.begin(), events.end(), from,
                             [](const AnimationEventKey& event, double t) { return event.time < t; });
  const std::uint64_t serial = _serial;
  for (; it != events.end(); ++it) {
    const double time = it->time;
    if (includeTo ? time > to : time >= to) break;
    const std::size_t index = _stateEvents[state] + static_cast<std::size_t>(it - events.begin());
    const auto [begin, end] = _eventCalls[index];
    if (Trace::On()) {
      Trace::Write("anim.event", {{"object", GetSceneObject().Name()},
                                  {"state", _bound->states[state].name},
                                  {"call", it->call},
                                  {"clipTime", it->time}});
    }
    for (std::uint32_t c = begin; c < end; ++c) {
      BoundCall& bound = _calls[c];
      if (Object* target = bound.target.Get()) {
        auto* component = dynamic_cast<Component*>(target);
        // Tested when the event fires, so a component disabled after binding is skipped and gets
        // calls again once enabled.
        if (component && component->IsActiveAndEnabled()) bound.call(*target);
      }
      // Checked after every call, because the call may have used Play or disabled the animator.
      // The remaining components of this same event are then skipped as well.
      if (_serial != serial || !IsActiveAndEnabled()) return false;
    }
  }
  return true;
}

// `playback` may be _current itself, which an event can replace through Play. Its fields are
// therefore written before events fire, and nothing is written after FireEvents returns false, or
// the new state's time would be overwritten.
bool Animator::AdvancePlayback(Playback& playback, double delta, bool fireEvents) {
  const ClipContent* clip = _bound->StateClips()[static_cast<std::size_t>(playback.state)];
  if (!clip) return true;
  const std::uint64_t serial = _serial;
  const double length = clip->duration;
  playback.played += delta;
  // A looping clip of zero length must come here too: the loop below would take nothing off
  // `remaining` and never end.
  if (!clip->loop || length <= 0.0) {
    const double from = playback.time;
    const double to = std::min(from + delta, length);
    // True for one step only, so an event at the clip's end fires once. With length 1, going from
    // 0.9 by 0.3 covers [0.9, 1]; the next step covers [1, 1) and fires nothing.
    const bool reachesEnd = !playback.atEnd && to >= length;
    playback.time = to;
    playback.atEnd = playback.atEnd || reachesEnd;
    return !fireEvents || FireEvents(playback, from, to, reachesEnd);
  }
  double from = playback.time;
  double remaining = delta;
  // One round for each end reached. With length 1, time 0.8 and delta 1.5 it fires [0.8, 1], then
  // [0, 1], and the rest below fires [0, 0.3). Landing exactly on the end wraps to 0, and an event
  // at 0 then waits for the next step.
  while (from + remaining >= length) {
    remaining -= length - from;
    playback.time = 0.0;
    if (fireEvents && !FireEvents(playback, from, length, true)) return false;
    from = 0.0;
  }
  playback.time = from + remaining;
  if (fireEvents && !FireEvents(playback, from, playback.time, false)) return false;
  return _serial == serial;
}

// Sets `bit` for every slot it writes. Other entries of `into` keep values from earlier frames, so
// they may be read only where the bit is set.
void Animator::SamplePose(const Playback& playback, std::uint8_t bit, std::vector<Vector3>& into) {
  const std::size_t state = static_cast<std::size_t>(playback.state);
  const ClipContent* clip = _bound->StateClips()[state];
  if (!clip) return;
  const std::size_t first = _stateTracks[state];
  const auto time = static_cast<float>(playback.time);
  for (std::size_t t = 0; t < clip->tracks.size(); ++t) {
    const int slot = _trackSlots[first + t];
    if (slot < 0) continue;
    // If two tracks of a clip drive the same property, they share a slot and the later one wins.
    into[static_cast<std::size_t>(slot)] = clip->tracks[t].Sample(time);
    _touched[static_cast<std::size_t>(slot)] |= bit;
  }
}

// During a blend, a property driven by only one of the two states is mixed with its rest value.
// One that neither state drives is not written, so after a switch without blending it keeps the
// old state's last value.
void Animator::ApplyPose() {
  if (_slots.empty()) return;
  std::fill(_touched.begin(), _touched.end(), std::uint8_t{0});
  SamplePose(_current, 1, _currentPose);
  const bool blending = _previous.state >= 0;
  if (blending) SamplePose(_previous, 2, _previousPose);
  // The share of the new state: 0.05 seconds into a 0.2 second blend gives 0.25. It is capped at 1
  // for a step that overshoots the end.
  const float weight =
      blending && _blendDuration > 0.0 ? static_cast<float>(std::min(1.0, _blendElapsed / _blendDuration)) : 1.0f;
  for (std::size_t i = 0; i < _slots.size(); ++i) {
    const std::uint8_t touched = _touched[i];
    if (!touched) continue;
    Transform* transform = _slots[i].transform.Get();
    if (!transform) continue;
    const Vector3& to = (touched & 1) ? _currentPose[i] : _slots[i].rest;
    const Vector3& from = (touched & 2) ? _previousPose[i] : _slots[i].rest;
    switch (static_cast<AnimatedProperty>(_slots[i].property)) {
      case AnimatedProperty::Position: transform->SetLocalPosition(blending ? glm::mix(from, to, weight) : to); break;
      case AnimatedProperty::Scale: transform->SetLocalScale(blending ? glm::mix(from, to, weight) : to); break;
      case AnimatedProperty::Rotation:
        // Rotations are mixed as quaternions because Euler angles mix badly number by number:
        // halfway between 350 and 10 degrees would come out as 180.
        transform->SetLocalRotation(blending ? glm::slerp(FromEuler(from), FromEuler(to), weight) : FromEuler(to));
        break;
    }
  }
}

void Animator::Advance(double deltaSeconds) {
  if (!Bind()) return;
  // Must come before CheckTransitions, which uses the current state as an index. A transition that
  // already holds can leave the default state in this same step.
  if (_current.state < 0) Enter(_bound->DefaultStateIndex(), 0.0f);
  // Runs before the events, so a trigger set by an event of this step is first looked at in the
  // next one.
  CheckTransitions();
  // Taken after the transition, so that only a change made by an event counts as an interruption.
  const std::uint64_t serial = _serial;
  const float speed = _bound->states[static_cast<std::size_t>(_current.state)].speed;
  if (!AdvancePlayback(_current, deltaSeconds * speed, true) || _serial != serial) {
    // An event switched state or stopped the animator: the new state starts from its beginning.
    if (IsActiveAndEnabled()) ApplyPose();
    return;
  }
  if (_previous.state >= 0) {
    const float previousSpeed = _bound->states[static_cast<std::size_t>(_previous.state)].speed;
    // The outgoing clip keeps moving at its own speed but fires no events. The blend itself is
    // timed in game seconds, unaffected by either state's speed.
    AdvancePlayback(_previous, deltaSeconds * previousSpeed, false);
    _blendElapsed += deltaSeconds;
  }
  ApplyPose();
  // Cleared only after the pose was written, so the last step of a blend is applied at full
  // weight. That puts properties driven only by the old state exactly at rest before they stop
  // being written.
  if (_previous.state >= 0 && _blendElapsed >= _blendDuration) _previous = {};
}

namespace {
AnimatorSystem* g_system = nullptr;
}  // namespace

AnimatorSystem::AnimatorSystem(Runtime& runtime) : _runtime(runtime) {
  if (g_system) throw std::logic_error("only one animator system may exist at a time");
  g_system = this;
}

AnimatorSystem::~AnimatorSystem() {
  for (Animator* animator : _animators) {
    // Animators may outlive the system. With the index reset, a later Remove does nothing and a
    // later Add can register them again.
    if (animator) animator->_systemIndex = -1;
  }
  if (g_system == this) g_system = nullptr;
}

// The constructor sets g_system, so once the runtime has made the module, later calls return at
// the first line.
AnimatorSystem& AnimatorSystem::Current() {
  if (g_system) return *g_system;
  return Runtime::Current().Module<AnimatorSystem>();
}

void AnimatorSystem::RunHook(FrameHook) { Step(_runtime.GetClock().deltaTime); }

AnimatorSystem* AnimatorSystem::Find() { return g_system; }

void AnimatorSystem::Add(Animator& animator) {
  // An index of 0 or more means already listed, so adding twice cannot make an animator step twice
  // in a frame.
  if (animator._systemIndex >= 0) return;
  animator._systemIndex = static_cast<std::int32_t>(_animators.size());
  _animators.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
  if (animator._systemIndex < 0) return;
  // Leaves a null instead of erasing, because Step may be looping over the list and erasing would
  // shift animators past its position.
  _animators[static_cast<std::size_t>(animator._systemIndex)] = nullptr;
  animator._systemIndex = -1;
  _hasHoles = true;
}

void AnimatorSystem::Step(double deltaSeconds) {
  // Animators enabled during the step wait for the next one; ones switched off leave a hole.
  ++_stepping;
  // The count is fixed up front and entries are reached by index, because Add may grow the vector
  // and move its storage during the loop.
  const std::size_t count = _animators.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (Animator* animator = _animators[i]) animator->Advance(deltaSeconds);
  }
  --_stepping;
  // Only the outermost step closes the holes, since a nested one would shift entries under the
  // loop outside it. Order is kept: [A, null, C] becomes [A, C], and C's index goes from 2 to 1.
  if (_hasHoles && _stepping == 0) {
    std::erase(_animators, nullptr);
    for (std::size_t i = 0; i < _animators.size(); ++i) _animators[i]->_systemIndex = static_cast<std::int32_t>(i);
    _hasHoles = false;
  }
}

}  // namespace Engine
