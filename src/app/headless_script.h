#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"
#include "platform/core/math.h"

namespace Engine {
class AssetDatabase;
class Object;
struct TypeInfo;
}  // namespace Engine

namespace App {

// One timed step of a headless script: {"at": seconds, ACTION}.
struct ScriptStep {
  enum class Action { FingerDown, FingerUp, FingerMove, Tap, Call, Joystick, Screen, SafeArea, Post };
  enum class Target { Asset, SceneObject, Component };

  std::size_t index = 0;  // position in the file: "/3" in messages, "step" in the trace
  double at = 0.0;        // game seconds
  Action action = Action::Tap;

  // Finger steps.
  Engine::Vector2 position{0.0f};
  int finger = 0;
  // A tap on an object ({"tap": "#id"}) or a joystick step on one ("on": "#id"): its id, in
  // objectId below; the point is found when the step runs.
  bool onObject = false;

  // Joystick steps: the deflection to hold, and for how many game seconds.
  Engine::Vector2 deflection{0.0f};
  double duration = 0.0;

  // Screen steps: the new size, and the new safe rectangle (x, y, w, h) when the step has one.
  Engine::Vector2 screenSize{0.0f};
  std::optional<Engine::Vector4> safeArea;

  // Post steps: an HTTP POST of the body (the one byte "0" when the step gives none) to the url
  // with the headers (sent in name order).
  std::string url;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::string>> headers;

  // Calls.
  std::string call;  // as written: "@Wallet.Add", "#door.SetActive", "#card/Card.Throw"
  Engine::Json args = Engine::Json::array();
  Target target = Target::Asset;
  Engine::Object* asset = nullptr;                  // an asset is found when the script is read,
  std::string objectId;                             // a scene object when the step runs,
  const Engine::TypeInfo* componentType = nullptr;  // then its first component of this type
  std::function<void(Engine::Object&)> invoke;      // the operation with its arguments bound
};

struct Script {
  std::string file;  // as given, for messages
  std::vector<ScriptStep> steps;
  // A recording's save as the game started on it, key by key: a replay on a save in memory
  // starts there.
  std::vector<std::pair<std::string, int>> startingSave;
};

// What a script is checked against before anything runs.
struct ScriptChecks {
  const Engine::AssetDatabase* assets = nullptr;
  Engine::Vector2 screenSize{1080.0f, 1920.0f};
  // The safe rectangle (x, y, w, h) the run starts with, when one is set; else the whole screen.
  std::optional<Engine::Vector4> safeArea;
  // Every id a scene object can have: see KnownObjectIds.
  std::set<std::string, std::less<>> objectIds;
  // The game time the run ends at, when it runs for a time rather than a number of frames.
  std::optional<double> endTime;
};

// The ids of the objects in the scene files of the build and in the templates: the only ids an
// object of a loaded scene can have.
std::set<std::string, std::less<>> KnownObjectIds(const Engine::AssetDatabase& assets);

// Reads a script (an array of steps, or a recording: {"save": {...}, "steps": [...]}) and checks
// every step: its time, its action and, for a call, the target, the operation and the arguments.
// False, with every problem in the report, when anything is wrong.
bool ReadScript(const Engine::Json& document, const std::string& file, const ScriptChecks& checks,
                Engine::LoadReport& report, Script& script);
// The same for a file; `file` is how messages name it.
bool LoadScript(const std::filesystem::path& path, const std::string& file, const ScriptChecks& checks,
                Engine::LoadReport& report, Script& script);

}  // namespace App
