/*
 * Reads a value off a curve of timed points. Evaluate and AddKey search by halving, so keys must
 * stay in time order: OnLoaded sorts what was authored and AddKey inserts in place, but code that
 * writes to keys directly must keep the order itself.
 */
#include "platform/anim/animation_curve.h"

#include <algorithm>

#include "platform/assets/type_builder.h"

namespace Engine {

float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0.0f;
  // Negated to catch a NaN time as well, for which the search would return end().
  if (!(time > keys.front().time)) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                      [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe& next = *after;
  const Keyframe& previous = *(after - 1);
  const float span = next.time - previous.time;
  if (span <= 0.0f) return next.value;
  // Between 10 at 1 s and 20 at 3 s, a time of 1.5 s gives 0.25, hence 12.5.
  const float along = (time - previous.time) / span;
  return previous.value + (next.value - previous.value) * along;
}

void AnimationCurve::AddKey(float time, float value) {
  const auto at = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](float t, const Keyframe& key) { return t < key.time; });
  keys.insert(at, {time, value});
}

void AnimationCurve::OnLoaded() {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

namespace {

const TypeRegistration registration([] {
  RegisterRecord<Keyframe>("Keyframe").Field("time", &Keyframe::time).Field("value", &Keyframe::value);
  RegisterDataAsset<AnimationCurve>("AnimationCurve")
      .Summary("A value over time: keyframes {\"time\", \"value\"}, read between them by straight lines.")
      .Field("keys", &AnimationCurve::keys);
});

}  // namespace
}  // namespace Engine
