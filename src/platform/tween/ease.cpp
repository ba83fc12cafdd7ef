/*
 * Maps a progress value to an eased one. EvaluateEase settles both ends itself and picks a formula
 * for what lies between, so the helpers here see only progress strictly between 0 and 1. Most
 * in-out curves are built by InOut from their in curve; sine and elastic have closed forms of
 * their own. Back and elastic results can leave the 0 to 1 range.
 */
#include "platform/tween/ease.h"

#include <cmath>
#include <numbers>

namespace Engine {
namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Overshoot of the back eases: about a tenth past the end.
constexpr float BackOvershoot = 1.70158f;
constexpr float BackInOutOvershoot = BackOvershoot * 1.525f;
// Periods of the elastic eases (amplitude 1, so the phase shift is a quarter period).
constexpr float ElasticPeriod = 0.3f;
constexpr float ElasticInOutPeriod = 0.45f;

// Four parabolas that meet at 1, since n equals d squared. At t = 1/d the first gives 1, and the
// second gives 0.25 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

float InElastic(float t) {
  const float shift = ElasticPeriod / 4.0f;
  const float u = t - 1.0f;
  // At u = 0 the quarter-period shift makes the sine -1, so the curve arrives at exactly 1 in
  // theory.
  return -std::exp2(10.0f * u) * std::sin((u - shift) * (2.0f * Pi) / ElasticPeriod);
}

float OutElastic(float t) {
  const float shift = ElasticPeriod / 4.0f;
  return std::exp2(-10.0f * t) * std::sin((t - shift) * (2.0f * Pi) / ElasticPeriod) + 1.0f;
}

float InOutElastic(float t) {
  const float shift = ElasticInOutPeriod / 4.0f;
  const float u = 2.0f * t - 1.0f;
  const float wave = std::sin((u - shift) * (2.0f * Pi) / ElasticInOutPeriod);
  // Both branches give 0.5 at u = 0, where wave is -1, so the halves join without a jump.
  if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * wave;
  return 0.5f * std::exp2(-10.0f * u) * wave + 1.0f;
}

// In-out from an in curve: the in curve on the first half, its mirror on the second.
template <class In>
float InOut(float t, In in) {
  // With a square curve, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
  return t < 0.5f ? 0.5f * in(2.0f * t) : 1.0f - 0.5f * in(2.0f - 2.0f * t);
}

float Power(float t, int exponent) {
  float result = t;
  for (int i = 1; i < exponent; ++i) result *= t;
  return result;
}

}  // namespace

float EvaluateEase(Ease ease, float t) {
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  // The exponential curves need these exact ends: InExpo's formula would give about 0.001 at 0,
  // and OutExpo's about 0.999 at 1.
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1.0f - std::cos(t * Pi / 2.0f);
    case Ease::OutSine:
      return std::sin(t * Pi / 2.0f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(t * Pi));
    case Ease::InQuad:
      return t * t;
    case Ease::Unset:
    case Ease::OutQuad:
      return 1.0f - Power(1.0f - t, 2);
    case Ease::InOutQuad:
      return InOut(t, [](float u) { return Power(u, 2); });
    case Ease::InCubic:
      return Power(t, 3);
    case Ease::OutCubic:
      return 1.0f - Power(1.0f - t, 3);
    case Ease::InOutCubic:
      return InOut(t, [](float u) { return Power(u, 3); });
    case Ease::InQuart:
      return Power(t, 4);
    case Ease::OutQuart:
      return 1.0f - Power(1.0f - t, 4);
    case Ease::InOutQuart:
      return InOut(t, [](float u) { return Power(u, 4); });
    case Ease::InQuint:
      return Power(t, 5);
    case Ease::OutQuint:
      return 1.0f - Power(1.0f - t, 5);
    case Ease::InOutQuint:
      return InOut(t, [](float u) { return Power(u, 5); });
    case Ease::InExpo:
      return std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo:
      return 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      return InOut(t, [](float u) { return std::exp2(10.0f * (u - 1.0f)); });
    case Ease::InCirc:
      return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
      return std::sqrt(1.0f - Power(t - 1.0f, 2));
    case Ease::InOutCirc:
      return InOut(t, [](float u) { return 1.0f - std::sqrt(1.0f - u * u); });
    case Ease::InElastic:
      return InElastic(t);
    case Ease::OutElastic:
      return OutElastic(t);
    case Ease::InOutElastic:
      return InOutElastic(t);
    case Ease::InBack:
      return t * t * ((BackOvershoot + 1.0f) * t - BackOvershoot);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((BackOvershoot + 1.0f) * u + BackOvershoot) + 1.0f;
    }
    case Ease::InOutBack:
      return InOut(t, [](float u) { return u * u * ((BackInOutOvershoot + 1.0f) * u - BackInOutOvershoot); });
    case Ease::InBounce:
      return InBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(t, InBounce);
  }
  // Reached only by a value outside the cases above; DefaultEase must be one of them, or this
  // would recurse without end.
  return EvaluateEase(DefaultEase, t);
}

std::optional<Ease> EaseFromNumber(std::int32_t number) {
  // Tests only the two ends, so Unset is accepted, and enumerators added outside this range would
  // be refused.
  if (number < static_cast<std::int32_t>(Ease::Unset) || number > static_cast<std::int32_t>(Ease::InOutBounce)) {
    return std::nullopt;
  }
  return static_cast<Ease>(number);
}

}  // namespace Engine
