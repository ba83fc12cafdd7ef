#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/headless_script.h"

namespace Engine {
class Input;
class Object;
}  // namespace Engine
namespace BraskFramework::Network {
class Post;
}  // namespace BraskFramework::Network

namespace App {

// Plays a script's steps in the input phase of the frames they are due in.
//
// A tap on an object taps the centre of its interface rectangle, or the pixel its position
// lands on through the main camera. A joystick step puts a finger down at the joystick's centre,
// moves it to the deflection at once, and lets it go when the step's time is over (before the
// steps due then). A screen step changes the screen's size or safe rectangle and writes a
// "screen.change" line. A post step sends its request through a Post operation, which the
// player keeps to the end; the trace's net.request and net.response lines show it and its answer.
//
// A step runs in the first frame whose game time has reached its "at" (within a nanosecond),
// after the steps before it in the file. Finger steps are delivered at once, so a call after a
// tap in the same frame sees the tap's effects. A call writes a "call" line to the trace, then
// runs. A call whose scene object or component is not there when it is due fails: a
// "script.error" line, a message to the error sink, and the run goes on.
class ScriptPlayer {
public:
  using ErrorSink = std::function<void(const std::string& message)>;

  ScriptPlayer(const Script& script, ErrorSink onError);
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Runs every step due at this game time that has not run yet.
  void RunDue(Engine::Input& input, double gameTime);
  // Reports each step that never ran as an error; once the run is over.
  void ReportUnrun();

  // Steps that failed or never ran.
  std::size_t Failures() const { return _failures; }

private:
  void Run(const ScriptStep& step, Engine::Input& input);
  Engine::Object* FindTarget(const ScriptStep& step, std::string& error) const;
  void Fail(const ScriptStep& step, const std::string& where, const std::string& message);

  struct Release {
    double at = 0.0;
    int finger = 0;
    Engine::Vector2 position{0.0f};
  };

  void RunJoystick(const ScriptStep& step, Engine::Input& input);
  // The pixel a tap on the step's object lands on, or none with the reason in `error`.
  std::optional<Engine::Vector2> ObjectPoint(const ScriptStep& step, std::string& error) const;

  const Script& _script;
  ErrorSink _onError;
  std::vector<Release> _releases;  // in the order they are due
  std::size_t _next = 0;
  std::size_t _failures = 0;
  std::vector<std::unique_ptr<BraskFramework::Network::Post>> _posts;  // the post steps' operations
};

}  // namespace App
