#pragma once

#include <string>
#include <vector>

#include "platform/assets/json.h"
#include "platform/core/data_asset.h"
#include "platform/core/math.h"
#include "platform/tween/ease.h"

namespace Engine {

class LoadReport;
class ReferenceResolver;

enum class AnimatedProperty {
  Position,  // local position
  Rotation,  // local rotation, keyed as Euler angles in degrees
  Scale,     // local scale
};

// One key of a track: the value at a time. `ease` shapes the stretch from the key before to this
// one; the first key's ease is not used.
struct AnimationKey {
  float time = 0.0f;  // seconds from the clip's start
  Vector3 value{0.0f};
  Ease ease = Ease::Linear;
};

// One property of one transform over the clip. `path` names the object from the animator's own:
// "" is that object, "Arm/Hand" its child Arm's child Hand. Rotations are read between keys one
// Euler angle at a time, so a key of 360 after one of 0 turns a whole turn.
struct AnimationTrack {
  std::string path;
  AnimatedProperty property = AnimatedProperty::Position;
  std::vector<AnimationKey> keys;

  // The value at a time within the clip; before the first key the first value, after the last the
  // last. A track needs at least one key.
  Vector3 Sample(float time) const;
};

// The arguments of an event as authored, checked against the operation when the event is bound
// to an object.
struct EventArguments {
  Json values = Json::array();
};

// At `time`, call the operation `call` on every enabled component of the animator's object that
// has it.
struct AnimationEventKey {
  float time = 0.0f;
  std::string call;
  EventArguments args;
};

// What a clip holds, wherever it is authored (a file in clips/ or inside a controller).
struct ClipContent {
  float duration = 1.0f;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEventKey> events;  // in time order

  // Problems with the content, reported at `pointer` of `file`: a negative duration, a track
  // without keys, keys or events out of time order or outside the clip.
  void Check(const std::string& file, const std::string& pointer, LoadReport& report) const;
};

// A clip file, assets/clips/NAME.json, referenced as "clip:NAME".
class AnimationClip final : public DataAsset, public ClipContent {
public:
  explicit AnimationClip(std::string name = {}) : DataAsset(std::move(name)) {}
};

// A clip written inside a controller, named there.
struct ControllerClip : ClipContent {
  std::string name;
};

}  // namespace Engine
