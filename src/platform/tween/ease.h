#pragma once

#include <cstdint>
#include <optional>

namespace Engine {

// Shapes of a tween's progress over time. Game data stores an ease as its number, so the order is
// fixed: unset, linear, then sine, quad, cubic, quart, quint, expo, circ, elastic, back, bounce,
// each as in, out and in-out.
enum class Ease : std::int32_t {
  Unset = 0,  // the default ease
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

static_assert(static_cast<std::int32_t>(Ease::InOutElastic) == 25, "game data stores eases by number");

// What tweens that set no ease (or Unset) use.
inline constexpr Ease DefaultEase = Ease::OutQuad;

// Eased progress for progress t in [0, 1] (clamped): exactly 0 at 0 and 1 at 1. Elastic and back
// overshoot in between. Unset and numbers outside the enumeration give the default ease.
float EvaluateEase(Ease ease, float t);

// The ease stored as this number in game data, or none when no ease has that number.
std::optional<Ease> EaseFromNumber(std::int32_t number);

}  // namespace Engine
