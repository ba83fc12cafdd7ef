#pragma once

#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/core/data_asset.h"

namespace Engine {

// A state of the machine: the clip it plays and how fast.
struct AnimatorState {
  std::string name;
  // A clip of the controller's own "clips" by name, or a clip file as "clip:NAME".
  std::string clip;
  float speed = 1.0f;  // clip seconds per second of game time, 0 or more
};

// Holds when the parameter has the value: a trigger is set (value true), a bool equals value.
struct AnimatorCondition {
  std::string parameter;
  bool value = true;
};

// Leaves `from` ("*" for any state) for `to` once every condition holds and, with an exit time,
// once the state has played that much of its clip (1 = its whole length; more counts loops).
// Triggers among its conditions are consumed when it fires. `blend` is how long the two states'
// poses are mixed, in seconds.
struct AnimatorTransition {
  std::string from = AnyState;
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float blend = 0.0f;

  static inline const std::string AnyState = "*";
};

// An animation state machine, authored in assets/animators/NAME.json and referenced as
// "animator:NAME": parameters, clips, states, transitions and the state it starts in.
class AnimatorController final : public DataAsset {
public:
  explicit AnimatorController(std::string name = {}) : DataAsset(std::move(name)) {}

  std::vector<AnimatorParameter> parameters;
  std::vector<ControllerClip> clips;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;  // the first state when empty

  // The machine in indices, built when the file is read; the animator runs on it.
  struct Condition {
    int parameter = 0;  // index in `parameters`
    bool isTrigger = false;
    bool value = true;
  };
  struct Transition {
    int from = -1;  // -1: any state
    int to = 0;
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float blend = 0.0f;
  };
  const std::vector<const ClipContent*>& StateClips() const { return _stateClips; }
  const std::vector<Transition>& Transitions() const { return _compiled; }
  int DefaultStateIndex() const { return _defaultState; }
  int FindState(std::string_view name) const;

  // Checks names and builds the indices; every problem goes to the report at its pointer. A clip
  // file named by a state resolves through `resolver`.
  bool Compile(const std::string& file, const ReferenceResolver& resolver, LoadReport& report);

  // Where the controller's files were read from, for binding event arguments later.
  const ReferenceResolver* Resolver() const { return _resolver; }
  const std::string& File() const { return _file; }

private:
  std::vector<const ClipContent*> _stateClips;
  std::vector<Transition> _compiled;
  int _defaultState = 0;
  const ReferenceResolver* _resolver = nullptr;
  std::string _file;
};

}  // namespace Engine
