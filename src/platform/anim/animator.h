#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"

namespace Engine {

class Runtime;

class AnimatorController;
struct ClipContent;
class Transform;
class ValidationContext;

enum class AnimatorParameterKind {
  Trigger,  // set until a transition consumes it or it is reset
  Bool,
};

// One parameter as authored: {"name": "isWalking", "kind": "bool", "default": false}.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
  // The value a bool starts with; triggers always start unset.
  bool defaultValue = false;
};

// An animation state machine: the controller's states, transitions and clips run on this object,
// driven by named triggers and bools that game code and authored wiring set and that the
// transitions read and consume.
//
// Each frame's animator step (on game time), while the animator is enabled: the first transition
// that holds fires, from any state first, then from the current state, in file order (an
// any-state transition never re-enters the state it is in); its triggers are consumed. Then the
// current clip advances by the frame's time × the state's speed and every event between the
// clip's previous and new time fires once, in time order, on every enabled component of this
// object with that operation: each pass of a looping clip fires its events again; an event at the
// clip's end fires on reaching it. A state left (by a transition or Play, also from inside an event) fires
// none of its later events. Last, the pose is written: the tracks of the current clip, mixed with
// those of the state left while a transition blends.
//
// Parameters come from the controller, then the component's own list; a name that is not declared is created by the
// first call that sets it (SetTrigger makes a trigger, SetBool a bool), so code may drive parameters the file does not
// list. Reads and ResetTrigger of an unknown name give false and create nothing. A call of the other kind on an
// existing parameter (SetBool on a trigger, say) changes nothing and is reported once per parameter in the engine
// diagnostics.
class Animator final : public Component {
public:
  Animator();
  ~Animator() override;

  // Authored: the state machine ("animator:NAME"); none leaves only the parameters.
  Ref<AnimatorController> controller;
  // Authored parameters besides the controller's; read when the run-time values are first needed
  // and not changed afterwards.
  std::vector<AnimatorParameter> parameters;

  // Switches to the state at once, at the start of its clip, without blending; an unknown name
  // is reported and changes nothing.
  void Play(const std::string& stateName);
  // The current state's name; empty before the animator first ran or without a controller.
  std::string_view CurrentState() const;
  // Seconds into the current state's clip (within one pass of a looping clip).
  double StateTime() const { return _current.time; }
  bool IsBlending() const { return _previous.state >= 0; }

  // Runs the machine for this many game seconds: the frame's animator step.
  void Advance(double deltaSeconds);

  void OnEnable() override;
  void OnDisable() override;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(std::string_view name) const;
  // Reads the trigger and clears it: what a transition does when it fires on the trigger.
  bool ConsumeTrigger(std::string_view name);

  void SetBool(const std::string& name, bool value);
  bool GetBool(std::string_view name) const;

  // The declared parameters: the controller's, then the component's own list (a name may repeat;
  // its first declaration counts).
  std::vector<AnimatorParameter> DeclaredParameters() const;

  // The kind of a declared or created parameter, or none.
  std::optional<AnimatorParameterKind> KindOf(std::string_view name) const;

private:
  struct Value {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
    bool value = false;
    bool mismatchReported = false;
  };

  // The run-time values, built from the declarations on first use; the first declaration of a
  // name wins.
  std::vector<Value>& Values() const;
  Value* Find(std::string_view name) const;
  // The parameter of this name and kind, created if the name is unknown; none on a kind clash.
  Value* FindForWrite(const std::string& name, AnimatorParameterKind kind, const char* operation);
  // Whether `value` has the kind an operation wants; reports the first clash.
  bool HasKind(Value& value, AnimatorParameterKind kind, const char* operation) const;

  struct Playback {
    int state = -1;
    double time = 0.0;    // into the clip, within one pass
    double played = 0.0;  // clip seconds since the state was entered, for exit times
    bool atEnd = false;   // a clip that does not loop has reached its end
  };
  // A transform property that some track drives, with its pose from before the animator ran.
  struct Slot {
    Ref<Transform> transform;
    int property = 0;
    Vector3 rest{0.0f};
  };
  // One component's bound call of an event.
  struct BoundCall {
    Ref<Object> target;
    std::function<void(Object&)> call;
  };

  // Builds the tables for the controller on this object the first time it runs; false when there
  // is nothing to run.
  bool Bind();
  void Enter(int state, float blend);
  bool CheckTransitions();
  // Advances one playback; false when the animator changed state or stopped inside an event.
  bool AdvancePlayback(Playback& playback, double delta, bool fireEvents);
  bool FireEvents(const Playback& playback, double from, double to, bool includeTo);
  void ApplyPose();
  void SamplePose(const Playback& playback, std::uint8_t bit, std::vector<Vector3>& into);

  mutable std::vector<Value> _values;
  mutable bool _valuesReady = false;
  mutable const AnimatorController* _valuesController = nullptr;

  const AnimatorController* _bound = nullptr;
  Playback _current;
  Playback _previous;
  double _blendElapsed = 0.0;
  double _blendDuration = 0.0;
  std::uint64_t _serial = 0;  // counts state changes, so an event can tell it interrupted its clip
  std::vector<Slot> _slots;
  std::vector<std::size_t> _stateTracks;                             // per state: where its tracks start in _trackSlots
  std::vector<int> _trackSlots;                                      // per state and track: its slot, or -1
  std::vector<std::size_t> _stateEvents;                             // per state: where its events start in _eventCalls
  std::vector<std::pair<std::uint32_t, std::uint32_t>> _eventCalls;  // per state and event: range in _calls
  std::vector<BoundCall> _calls;
  std::vector<Vector3> _currentPose;
  std::vector<Vector3> _previousPose;
  std::vector<std::uint8_t> _touched;
  std::int32_t _systemIndex = -1;

  friend class AnimatorSystem;
};

// Runs every enabled animator of the current runtime in the frame's animator step, in the order
// they were enabled. A module of the runtime, made on first use.
class AnimatorSystem final : public RuntimeModule {
public:
  // Use Current(); made by the runtime (Runtime::Module).
  explicit AnimatorSystem(Runtime& runtime);
  ~AnimatorSystem() override;
  AnimatorSystem(const AnimatorSystem&) = delete;
  AnimatorSystem& operator=(const AnimatorSystem&) = delete;

  static AnimatorSystem& Current();
  static AnimatorSystem* Find();

  FrameHookSet Hooks() const override { return {FrameHook::Animators}; }
  // Steps the animators by the frame's scaled delta.
  void RunHook(FrameHook) override;

  void Step(double deltaSeconds);
  void Add(Animator& animator);
  void Remove(Animator& animator);

private:
  Runtime& _runtime;
  std::vector<Animator*> _animators;
  bool _hasHoles = false;
  int _stepping = 0;
};

// Binds an event's call to the components of `object` that have the operation; false, after
// reporting at the context's position, when none has it or the arguments fit none.
bool BindAnimationEvent(SceneObject& object, const std::string& call, const Json& arguments, ReadContext& context,
                        const std::function<void(Component&, std::function<void(Object&)>)>& bound);

const char* AnimatorParameterKindName(AnimatorParameterKind kind);

}  // namespace Engine
