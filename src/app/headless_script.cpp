/*
 * Reads a script of timed steps from JSON and checks it on the way, so that mistakes are reported
 * with their place in the file. ReadScript walks the steps in order and hands ReadStep a
 * ReadState, which follows the clock, the fingers held and the screen; a step is judged against
 * what the steps before it leave behind. Mistakes go to the LoadReport, and reading goes on after
 * a bad step so that one pass can show several. One error is enough to refuse the script.
 * KnownObjectIds gathers the ids that "#id" references can be checked against.
 */
#include "app/headless_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "app/headless_script_calls.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/asset_name.h"
#include "platform/assets/field_codec.h"
#include "platform/assets/json_file.h"
#include "platform/assets/read_context.h"
#include "platform/core/number_text.h"

namespace App {
namespace {

using Engine::DescribeJson;
using Engine::Json;
using Engine::ReadContext;

constexpr int kFingers = 10;

// The keys are also the field names by which ReadStep finds the action of a step. An action added
// here needs its own branch in ReadStep, or it is read as a finger step.
const std::map<std::string, ScriptStep::Action, std::less<>> kActions = {
    {"fingerDown", ScriptStep::Action::FingerDown},
    {"fingerUp", ScriptStep::Action::FingerUp},
    {"fingerMove", ScriptStep::Action::FingerMove},
    {"tap", ScriptStep::Action::Tap},
    {"call", ScriptStep::Action::Call},
    {"joystick", ScriptStep::Action::Joystick},
    {"screen", ScriptStep::Action::Screen},
    {"safeArea", ScriptStep::Action::SafeArea},
    {"post", ScriptStep::Action::Post},
};

// The shortest form that reads back the same: 5, 0.25, 1080.
std::string Number(double value) {
  char text[64];
  const auto result = Engine::ToShortestChars(std::begin(text), std::end(text), value);
  return std::string(text, result.ptr);
}

// What the steps read so far leave behind for the next one.
struct ReadState {
  double previousAt = 0.0;
  std::map<int, std::size_t> fingersDown;  // finger → the step that put it down
  // finger → when a joystick step lets it go, and that step
  std::map<int, std::pair<double, std::size_t>> joystickFingers;
  // The screen as the steps so far leave it.
  Engine::Vector2 screen{0.0f};
  std::optional<Engine::Vector4> safeArea;
};

// `least` is 1 for sizes and 0 for positions. Whole numbers up to 65536 are exact in a float, so
// the floor test and the sums of two such values in ReadScreen lose nothing.
bool IsWholePixels(float value, float least) {
  return std::isfinite(value) && value >= least && value <= 65536.0f && std::floor(value) == value;
}

// {"screen": [w, h]} with an optional "safeArea": [x, y, w, h], or {"safeArea": [x, y, w, h]}:
// a new screen, as a device turning round reports it. The safe rectangle in force afterwards
// must lie inside the screen.
void ReadScreen(const Json& step, ReadContext& context, ReadState& state, ScriptStep& out) {
  // Works on copies and stores them at the end, so a refused step leaves the state as the step
  // before it did.
  Engine::Vector2 screen = state.screen;
  std::optional<Engine::Vector4> area = state.safeArea;
  if (out.action == ScriptStep::Action::Screen) {
    ReadContext::Step size(context, "screen");
    if (!Engine::FieldCodec<Engine::Vector2>::Read(out.screenSize, step["screen"], context)) return;
    if (!IsWholePixels(out.screenSize.x, 1.0f) || !IsWholePixels(out.screenSize.y, 1.0f)) {
      context.Error("a screen is [width, height] in whole pixels, each from 1 to 65536, found " +
                    step["screen"].dump());
      return;
    }
    screen = out.screenSize;
  }
  if (step.contains("safeArea")) {
    ReadContext::Step safe(context, "safeArea");
    Engine::Vector4 value{0.0f};
    if (!Engine::FieldCodec<Engine::Vector4>::Read(value, step["safeArea"], context)) return;
    if (!IsWholePixels(value.x, 0.0f) || !IsWholePixels(value.y, 0.0f) || !IsWholePixels(value.z, 1.0f) ||
        !IsWholePixels(value.w, 1.0f)) {
      context.Error("a safe area is [x, y, w, h] in whole pixels from the bottom-left corner, found " +
                    step["safeArea"].dump());
      return;
    }
    out.safeArea = value;
    area = value;
  }
  // The rectangle may come from an earlier step. With [0, 100, 1080, 1720] in force, turning a
  // 1080 x 1920 screen to 1920 x 1080 gives 100 + 1720 = 1820 > 1080, so that step must bring a
  // new safeArea as well.
  if (area && (area->x + area->z > screen.x || area->y + area->w > screen.y)) {
    ReadContext::Step where(context, out.safeArea ? "safeArea" : "screen");
    context.Error("the safe area [" + Number(area->x) + ", " + Number(area->y) + ", " + Number(area->z) + ", " +
                  Number(area->w) + "] reaches past the screen of " + Number(screen.x) + " x " + Number(screen.y) +
                  " pixels");
    return;
  }
  state.screen = screen;
  state.safeArea = area;
}

// Reads "#id" as an object id that some object of the build has.
bool ReadObjectId(const Json& value, ReadContext& context, const ScriptChecks& checks, std::string& id) {
  // Anything but a string becomes empty text and fails the length test, which also guards text[0]
  // and refuses a bare "#".
  const std::string text = value.is_string() ? value.get<std::string>() : std::string();
  if (text.size() < 2 || text[0] != '#' || !IsObjectId(std::string_view(text).substr(1))) {
    context.Error("expected an object as \"#id\", found " + DescribeJson(value));
    return false;
  }
  id = text.substr(1);
  if (!checks.objectIds.contains(id)) {
    context.Error("no object has the id \"" + id + "\" in the scenes of the build or in a template");
    return false;
  }
  return true;
}

// A finger a joystick step holds cannot be used until that step lets it go.
bool CheckJoystickFinger(ReadContext& context, ReadState& state, const ScriptStep& out) {
  const auto held = state.joystickFingers.find(out.finger);
  // A release at the same moment frees the finger, as the player lets go before it runs the steps
  // due then. A joystick step at 1 for 0.5 holds until 1.5: a step at 1.4 is refused, one at 1.5
  // passes. Entries that are over stay in the map until a new hold of the same finger replaces
  // them.
  if (held == state.joystickFingers.end() || held->second.first <= out.at) return true;
  context.Error("finger " + std::to_string(out.finger) + " is held by the joystick of step " +
                std::to_string(held->second.second) + " until " + Number(held->second.first));
  return false;
}

void ReadAt(const Json& step, ReadContext& context, const ScriptChecks& checks, ReadState& state, ScriptStep& out) {
  if (!step.contains("at")) {
    context.Error("every step needs an \"at\": when it runs, in seconds of game time");
    return;
  }
  ReadContext::Step at(context, "at");
  const Json& value = step["at"];
  if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0) {
    context.Error("expected seconds of game time, a number of 0 or more, found " + DescribeJson(value));
    return;
  }
  out.at = value.get<double>();
  // Equal times are allowed; such steps run in file order.
  if (out.at < state.previousAt) {
    context.Error(Number(out.at) + " is earlier than the step before it (" + Number(state.previousAt) +
                  "); steps go in time order");
    return;
  }
  state.previousAt = out.at;
  if (checks.endTime && out.at > *checks.endTime) {
    context.Error(Number(out.at) + " is after the end of the run at " + Number(*checks.endTime) +
                  " seconds of game time; run longer with --seconds");
  }
}

// {"joystick": [h, v], "for": seconds, "on": "#id"}: the deflection (each in -1..1), how long it
// is held, and optionally which joystick.
bool ReadJoystick(const Json& step, ReadContext& context, const ScriptChecks& checks, ScriptStep& out) {
  {
    // The inner blocks end the place "joystick" before "for" is opened, so a message about the
    // duration is not put under the deflection.
    ReadContext::Step deflection(context, "joystick");
    const Json& value = step["joystick"];
    if (!Engine::FieldCodec<Engine::Vector2>::Read(out.deflection, value, context)) return false;
    // Written as a negated test so that a NaN is refused too. The axes are limited separately: [1,
    // 1] passes.
    if (!(std::abs(out.deflection.x) <= 1.0f && std::abs(out.deflection.y) <= 1.0f)) {
      context.Error("a deflection is [horizontal, vertical], each from -1 to 1, found " + value.dump());
      return false;
    }
  }
  if (!step.contains("for")) {
    context.Error("a joystick step needs \"for\": how many seconds of game time to hold the deflection");
    return false;
  }
  {
    ReadContext::Step duration(context, "for");
    const Json& seconds = step["for"];
    if (!seconds.is_number() || !std::isfinite(seconds.get<double>()) || seconds.get<double>() < 0.0) {
      context.Error("expected seconds of game time, a number of 0 or more, found " + DescribeJson(seconds));
      return false;
    }
    out.duration = seconds.get<double>();
    // The release has to fall within the run as well: at 4.5 for 1 second ends at 5.5, too late
    // for a run of 5 seconds, while ending exactly at 5 is fine.
    if (checks.endTime && out.at + out.duration > *checks.endTime) {
      context.Error("the joystick is let go at " + Number(out.at + out.duration) + ", after the end of the run at " +
                    Number(*checks.endTime) + " seconds of game time; run longer with --seconds");
      return false;
    }
  }
  if (step.contains("on")) {
    ReadContext::Step on(context, "on");
    out.onObject = true;
    if (!ReadObjectId(step["on"], context, checks, out.objectId)) return false;
  }
  return true;
}

// Handles the steps that use a finger, in this order: its number, the joystick fields, the point
// or object, then the rules about what the finger is doing. The state changes in the last switch,
// after the checks before it have passed, so a refused step does not mark a finger as down or
// held.
void ReadFinger(const Json& step, const std::string& action, ReadContext& context, const ScriptChecks& checks,
                ReadState& state, ScriptStep& out) {
  if (step.contains("finger")) {
    ReadContext::Step finger(context, "finger");
    const Json& value = step["finger"];
    // The range is tested on 64 bits before the value is narrowed to int; 4294967297 would
    // otherwise be cut to 1 and look valid.
    if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() >= kFingers) {
      context.Error("expected a finger number from 0 to " + std::to_string(kFingers - 1) + ", found " +
                    DescribeJson(value));
      return;
    }
    out.finger = value.get<int>();
  }
  if (out.action == ScriptStep::Action::Joystick && !ReadJoystick(step, context, checks, out)) return;
  ReadContext::Step position(context, action);
  const Json& value = step[action];
  if (out.action == ScriptStep::Action::Tap && value.is_string()) {
    out.onObject = true;
    if (!ReadObjectId(value, context, checks, out.objectId)) return;
  } else if (out.action != ScriptStep::Action::Joystick &&
             !Engine::FieldCodec<Engine::Vector2>::Read(out.position, value, context)) {
    return;
  }
  if (!CheckJoystickFinger(context, state, out)) return;
  const Engine::Vector2 screen = state.screen;
  // A point on an object, or a joystick's, is found when the step runs.
  const bool pointGiven = !out.onObject && out.action != ScriptStep::Action::Joystick;
  // Points on the edge count as inside: x = 1080 passes on a screen 1080 wide. The screen is the
  // one left by the steps so far, so points after a screen step are judged by the new size.
  if (pointGiven &&
      (out.position.x < 0.0f || out.position.y < 0.0f || out.position.x > screen.x || out.position.y > screen.y)) {
    context.Error(value.dump() + " is outside the screen (" + Number(screen.x) + " x " + Number(screen.y) +
                  " pixels, origin bottom-left)");
    return;
  }
  const auto held = state.fingersDown.find(out.finger);
  const std::string finger = "finger " + std::to_string(out.finger);
  const std::string since = held == state.fingersDown.end() ? "" : " (since step " + std::to_string(held->second) + ")";
  switch (out.action) {
    case ScriptStep::Action::FingerDown:
      if (held != state.fingersDown.end()) {
        context.Error(finger + " is already down" + since);
        return;
      }
      state.fingersDown.emplace(out.finger, out.index);
      return;
    case ScriptStep::Action::FingerUp:
      if (held == state.fingersDown.end()) {
        context.Error(finger + " is not down; put it down with a fingerDown step first");
        return;
      }
      state.fingersDown.erase(held);
      return;
    case ScriptStep::Action::FingerMove:
      if (held == state.fingersDown.end()) {
        context.Error(finger + " is not down; a finger moves only while it is down");
        return;
      }
      return;
    // A tap goes down and up within its step, so it leaves nothing in the state.
    case ScriptStep::Action::Tap:
      if (held != state.fingersDown.end()) context.Error(finger + " is down" + since + "; a tap needs it up");
      return;
    case ScriptStep::Action::Joystick:
      if (held != state.fingersDown.end()) {
        context.Error(finger + " is down" + since + "; a joystick step needs it up");
        return;
      }
      // Assignment replaces an older hold of this finger, which CheckJoystickFinger has found to
      // be over. A step at 2 for 1.5 seconds stores 3.5.
      state.joystickFingers[out.finger] = {out.at + out.duration, out.index};
      return;
    // ReadStep sends these to other readers; naming them here keeps the switch free of a default.
    case ScriptStep::Action::Call:
    case ScriptStep::Action::Screen:
    case ScriptStep::Action::SafeArea:
    case ScriptStep::Action::Post:
      return;
  }
}

bool ReadStep(const Json& step, ReadContext& context, const ScriptChecks& checks, ReadState& state, ScriptStep& out) {
  // Compared at the end, so errors of earlier steps do not count against this one.
  const std::size_t before = context.ErrorCount();
  if (!step.is_object()) {
    context.Error("expected a step {\"at\": seconds, ...}, found " + DescribeJson(step));
    return false;
  }
  std::vector<std::string> actions;
  for (const auto& [key, value] : step.items()) {
    // Counted as an action, it would make a screen step with its safe rectangle look like two
    // actions in one step.
    if (key == "safeArea" && step.contains("screen")) {
      // The safe rectangle that comes with a new screen.
    } else if (kActions.contains(key)) {
      actions.push_back(key);
    } else if (key != "at" && key != "finger" && key != "args" && key != "for" && key != "on") {
      ReadContext::Step field(context, key);
      context.Error(
          "unknown field of a step (expected at; fingerDown, fingerUp, fingerMove, tap, call, joystick, screen, safeArea "
          "or post; "
          "finger, args, for or on)");
    }
  }
  // Runs before the action is read, because the finger and joystick checks use out.at.
  ReadAt(step, context, checks, state, out);
  if (actions.empty()) {
    context.Error(
        "a step needs an action: fingerDown, fingerUp, fingerMove, tap, call, joystick, screen, safeArea or post");
    return false;
  }
  if (actions.size() > 1) {
    context.Error("a step takes one action; found " + actions[0] + " and " + actions[1]);
    return false;
  }
  out.action = kActions.find(actions[0])->second;
  if (out.action != ScriptStep::Action::Joystick) {
    for (const char* key : {"for", "on"}) {
      if (!step.contains(key)) continue;
      ReadContext::Step field(context, key);
      context.Error(std::string("only joystick steps take ") + key);
    }
  }
  if (out.action == ScriptStep::Action::Call) {
    ReadCall(step, context, checks, out);
  } else if (out.action == ScriptStep::Action::Screen || out.action == ScriptStep::Action::SafeArea) {
    for (const char* key : {"finger", "args"}) {
      if (!step.contains(key)) continue;
      ReadContext::Step field(context, key);
      context.Error(std::string("a screen step takes no ") + key);
    }
    ReadScreen(step, context, state, out);
  } else if (out.action == ScriptStep::Action::Post) {
    ReadPost(step, context, out);
  } else {
    if (step.contains("args")) {
      ReadContext::Step args(context, "args");
      context.Error("only call steps take args");
    }
    ReadFinger(step, actions[0], context, checks, state, out);
  }
  return context.ErrorCount() == before;
}

}  // namespace

// Letters, digits, "_" and "-": what an object id may be.
bool IsObjectId(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    // isalnum is undefined for negative values, which a plain char may hold for bytes above 127,
    // hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
  }
  return true;
}

// Ids from templates come from their loaded object trees; those of scenes are read from the
// "objects" arrays of the JSON files, without building the scenes. An id found twice is stored
// once.
std::set<std::string, std::less<>> KnownObjectIds(const Engine::AssetDatabase& assets) {
  std::set<std::string, std::less<>> ids;
  for (const Engine::Template* made : assets.Templates()) {
    made->Root().VisitTree([&ids](Engine::SceneObject& object) {
      if (!object.FileId().empty()) ids.insert(object.FileId());
    });
  }
  // Only the ids are wanted: a scene file that does not read is reported when it loads.
  for (const std::string& scene : assets.Settings().scenes) {
    if (!Engine::IsValidAssetName(scene)) continue;
    Engine::LoadReport ignored;
    const std::optional<Json> document =
        Engine::ReadJsonFile(Engine::AssetFilePath(assets.Root(), "scenes", scene), scene, ignored);
    // `document` is const, and reading a missing key of a const Json object is undefined, so
    // contains comes first.
    if (!document || !document->is_object() || !document->contains("objects") || !(*document)["objects"].is_array()) {
      continue;
    }
    for (const Json& object : (*document)["objects"]) {
      if (object.is_object() && object.contains("id") && object["id"].is_string()) {
        ids.insert(object["id"].get<std::string>());
      }
    }
  }
  return ids;
}

namespace {

// {"save": {KEY: whole number, ...}}: the values a recorded game's save started with.
void ReadStartingSave(const Json& save, ReadContext& context, Script& script) {
  ReadContext::Step where(context, "save");
  if (!save.is_object()) {
    context.Error("expected an object of save keys and whole numbers, found " + DescribeJson(save));
    return;
  }
  for (auto entry = save.begin(); entry != save.end(); ++entry) {
    ReadContext::Step key(context, entry.key());
    const Json& value = entry.value();
    // Read as 64 bits first, so 3000000000 is reported instead of wrapping into an int.
    if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
        value.get<std::int64_t>() > std::numeric_limits<int>::max()) {
      context.Error("a save value is a whole number of 32 bits, found " + DescribeJson(value));
      continue;
    }
    script.startingSave.emplace_back(entry.key(), value.get<int>());
  }
}

}  // namespace

bool ReadScript(const Json& document, const std::string& file, const ScriptChecks& checks, Engine::LoadReport& report,
                Script& script) {
  script = {};
  script.file = file;
  ReadContext context(report, file, checks.assets);
  // The report may already hold entries from elsewhere, so success is judged by what is added from
  // here on.
  const std::size_t before = report.Count();
  // A recording is an object with the steps and the save they were played on; a script written
  // by hand is the array of steps alone.
  const Json* steps = &document;
  // An optional, so that the place "steps" outlives the block that opens it and covers the errors
  // of the loop below. It is declared after `context` and so destroyed before it.
  std::optional<ReadContext::Step> underSteps;
  if (document.is_object() && document.contains("steps")) {
    for (auto entry = document.begin(); entry != document.end(); ++entry) {
      if (entry.key() != "steps" && entry.key() != "save") {
        ReadContext::Step where(context, entry.key());
        context.Error("unknown key of a recording; it has \"save\" and \"steps\"");
      }
    }
    if (document.contains("save")) ReadStartingSave(document["save"], context, script);
    steps = &document["steps"];
    underSteps.emplace(context, "steps");
  }
  if (!steps->is_array()) {
    context.Error("expected an array of steps [{\"at\": seconds, ...}, ...], found " + DescribeJson(*steps));
    return false;
  }
  ReadState state;
  state.screen = checks.screenSize;
  state.safeArea = checks.safeArea;
  // A bad step does not stop the loop. Since it may leave the state unchanged, one mistake can
  // cause another message: when a fingerDown is refused, its fingerUp is reported as not down.
  for (std::size_t i = 0; i < steps->size(); ++i) {
    ReadContext::Step step(context, i);
    ScriptStep read;
    read.index = i;
    if (ReadStep((*steps)[i], context, checks, state, read)) script.steps.push_back(std::move(read));
  }
  // One bad step discards the rest too, since the steps build on one another: a script without its
  // fingerDown would send a stray fingerUp.
  if (report.Count() != before) {
    script.steps.clear();
    script.startingSave.clear();
    return false;
  }
  return true;
}

// `path` is what is opened, `file` the name used in messages. When the file cannot be read,
// `script` keeps its old contents, since ReadScript, which resets it, is not reached.
bool LoadScript(const std::filesystem::path& path, const std::string& file, const ScriptChecks& checks,
                Engine::LoadReport& report, Script& script) {
  const std::optional<Json> document = Engine::ReadJsonFile(path, file, report);
  if (!document) return false;
  return ReadScript(*document, file, checks, report, script);
}

}  // namespace App
