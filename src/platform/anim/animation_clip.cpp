/*
 * Samples animation tracks, and loads and checks the clips that hold them. Sample relies on keys
 * being in time order, which Check reports on but does not repair. LoadClipFile reads a clip
 * document, runs Check on it and hands the asset on only when that found nothing. The registration
 * describes the types and ties LoadClipFile to the clip kind; a clip inside a controller gets the
 * same fields but no loader here.
 */
#include "platform/anim/animation_clip.h"

#include <algorithm>

#include "platform/anim/clip_fields.h"
#include "platform/assets/asset_kind.h"
#include "platform/assets/load_report.h"

namespace Engine {

// Finds the first key later than the time and blends towards it from the key before. With linear
// keys of 0 at 0 s and 10 at 2 s, a time of 0.5 s is 0.25 of the way and gives 2.5.
Vector3 AnimationTrack::Sample(float time) const {
  if (keys.empty()) return Vector3(0.0f);
  // Negated so that a NaN time ends here too; the search below would return end() for it, and that
  // must not be dereferenced.
  if (!(time > keys.front().time)) return keys.front().value;
  // Past this line the time lies after the first key and before the last, so both the key found
  // and the one before it exist. A single key is fully handled by these two returns.
  if (time >= keys.back().time) return keys.back().value;
  // Of several keys at one time, the last becomes the start of the next stretch. Keys of 5 and
  // then 8 at 1 s therefore make a jump to 8.
  const auto after =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& key) { return t < key.time; });
  const AnimationKey& next = *after;
  const AnimationKey& previous = *(after - 1);
  const float span = next.time - previous.time;
  // Guards the division below; with ordered keys the span is above zero, as next is later than the
  // time and previous is not.
  if (span <= 0.0f) return next.value;
  const float along = EvaluateEase(next.ease == Ease::Unset ? Ease::Linear : next.ease, (time - previous.time) / span);
  // The result is not clamped: an ease that leaves 0 to 1 carries the value beyond its two keys.
  return previous.value + (next.value - previous.value) * along;
}

// Collects every problem instead of stopping at the first. The pointer is a prefix, empty for a
// clip file, so the third key of the first track is reported at /tracks/0/keys/2/time.
void ClipContent::Check(const std::string& file, const std::string& pointer, LoadReport& report) const {
  if (duration < 0.0f) {
    report.Add(file, pointer + "/duration",
               "expected a duration of 0 seconds or more, found " + std::to_string(duration));
  }
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const std::string at = pointer + "/tracks/" + std::to_string(t);
    const AnimationTrack& track = tracks[t];
    if (track.keys.empty()) report.Add(file, at + "/keys", "a track needs at least one key");
    for (std::size_t k = 0; k < track.keys.size(); ++k) {
      const float time = track.keys[k].time;
      const std::string keyAt = at + "/keys/" + std::to_string(k) + "/time";
      // Each key is compared only with its direct neighbour, and equal times pass. For 0, 2, 1,
      // 1.5 only the 1 is reported. A key out of order skips the range test, so it gets one
      // message.
      if (k > 0 && time < track.keys[k - 1].time) {
        report.Add(file, keyAt,
                   "keys must be in time order: " + std::to_string(time) + " comes after " +
                       std::to_string(track.keys[k - 1].time));
      } else if (time < 0.0f || time > duration) {
        report.Add(
            file, keyAt,
            "expected a time within the clip (0 to " + std::to_string(duration) + " s), found " + std::to_string(time));
      }
    }
  }
  for (std::size_t e = 0; e < events.size(); ++e) {
    const float time = events[e].time;
    const std::string at = pointer + "/events/" + std::to_string(e);
    if (e > 0 && time < events[e - 1].time) {
      report.Add(file, at + "/time",
                 "events must be in time order: " + std::to_string(time) + " comes after " +
                     std::to_string(events[e - 1].time));
    } else if (time < 0.0f || time > duration) {
      report.Add(
          file, at + "/time",
          "expected a time within the clip (0 to " + std::to_string(duration) + " s), found " + std::to_string(time));
    }
    // Only an empty name is caught here; whether an operation of that name exists depends on the
    // object, which a clip does not know.
    if (events[e].call.empty()) report.Add(file, at + "/call", "expected the name of an operation to call");
  }
}

namespace {

std::unique_ptr<DataAsset> LoadClipFile(const std::filesystem::path& file, const std::string& display,
                                        const std::string& name, const ReferenceResolver& resolver,
                                        LoadReport& report) {
  std::unique_ptr<DataAsset> asset = ReadKindDocument<AnimationClip>(file, display, name, resolver, report);
  if (!asset) return nullptr;
  // The report may already hold problems from elsewhere, so only growth during Check rejects this
  // clip.
  const std::size_t before = report.Count();
  static_cast<const AnimationClip&>(*asset).Check(display, "", report);
  // The explicit move is needed: inside a conditional expression a local is not moved implicitly,
  // and a unique_ptr cannot be copied.
  return report.Count() == before ? std::move(asset) : nullptr;
}

const TypeRegistration registration([] {
  RegisterEnum<Ease>(
      "Ease", {{"Unset", 0},         {"Linear", 1},      {"InSine", 2},     {"OutSine", 3},     {"InOutSine", 4},
               {"InQuad", 5},        {"OutQuad", 6},     {"InOutQuad", 7},  {"InCubic", 8},     {"OutCubic", 9},
               {"InOutCubic", 10},   {"InQuart", 11},    {"OutQuart", 12},  {"InOutQuart", 13}, {"InQuint", 14},
               {"OutQuint", 15},     {"InOutQuint", 16}, {"InExpo", 17},    {"OutExpo", 18},    {"InOutExpo", 19},
               {"InCirc", 20},       {"OutCirc", 21},    {"InOutCirc", 22}, {"InElastic", 23},  {"OutElastic", 24},
               {"InOutElastic", 25}, {"InBack", 26},     {"OutBack", 27},   {"InOutBack", 28},  {"InBounce", 29},
               {"OutBounce", 30},    {"InOutBounce", 31}});
  RegisterEnum<AnimatedProperty>("AnimatedProperty", {{"position", 0}, {"rotation", 1}, {"scale", 2}});
  RegisterRecord<AnimationKey>("AnimationKey")
      .Summary("A key of a track: the value at a time; ease shapes the stretch from the key before.")
      .Field("time", &AnimationKey::time)
      .Field("value", &AnimationKey::value)
      .Field("ease", &AnimationKey::ease);
  RegisterRecord<AnimationTrack>("AnimationTrack")
      .Summary(
          "A local property of the object at path (\"\" the animator's own, \"Arm/Hand\" a child's child) over a "
          "clip; rotations are keyed as Euler angles in degrees.")
      .Field("path", &AnimationTrack::path)
      .Field("property", &AnimationTrack::property)
      .Field("keys", &AnimationTrack::keys);
  // The registered name differs from the C++ type, AnimationEventKey.
  RegisterRecord<AnimationEventKey>("AnimationEvent")
      .Summary("At time, calls the operation on every enabled component of the animator's object that has it.")
      .Field("time", &AnimationEventKey::time)
      .Field("call", &AnimationEventKey::call)
      .Field("args", &AnimationEventKey::args);
  // Clip files and controller clips take their common fields from AddClipFields, so a field added
  // there reaches both.
  AddClipFields(RegisterKindAsset<AnimationClip>("AnimationClip")
                    .Summary("A clip file, clips/NAME.json, referenced as \"clip:NAME\": tracks and events over a "
                             "duration."));
  AddClipFields(RegisterRecord<ControllerClip>("ControllerClip")
                    .Summary("A clip written inside an animator controller; its states name it.")
                    .Field("name", &ControllerClip::name));
  RegisterAssetKind({"clip", "clips", ".json", "clip", typeid(AnimationClip), 1, &LoadClipFile});
});

}  // namespace
}  // namespace Engine
