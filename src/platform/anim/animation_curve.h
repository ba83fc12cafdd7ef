#pragma once

#include <string>
#include <vector>

#include "platform/core/data_asset.h"

namespace Engine {

// One point of a curve: the value at a time.
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

// A value that changes over time, authored as keyframes and read between them by straight lines.
// Before the first key it holds the first value, after the last the last; an empty curve is 0.
class AnimationCurve final : public DataAsset {
public:
  explicit AnimationCurve(std::string name = {}) : DataAsset(std::move(name)) {}

  // Kept in time order; keys that share a time keep their authored order.
  std::vector<Keyframe> keys;

  float Evaluate(float time) const;
  void AddKey(float time, float value);

  void OnLoaded() override;
};

}  // namespace Engine
