/*
 * Checks that the log setup hook writes one line after the first scene's objects are enabled and
 * then turns logging off for the whole process. Scenes filled with a component that logs its
 * lifecycle steps show where the hook falls between those steps, and a capture collects the lines
 * that get through.
 */
#include "session/log_controller.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;

namespace {

// Writes a log line from each lifecycle step it sees.
class Chatty final : public Engine::Component {
public:
  void Awake() override { Engine::Log::Info("Awake"); }
  void OnEnable() override { Engine::Log::Info("OnEnable"); }
  void Start() override { Engine::Log::Info("Start"); }
  void Update() override { Engine::Log::Warning("Update"); }
};

// The log switch is process-wide: put it back for the tests that follow.
class LogSwitchGuard {
public:
  // Logging is also switched on here, since a test that starts with it off would capture nothing.
  LogSwitchGuard() : _enabled(Engine::Log::Enabled()) { Engine::Log::SetEnabled(true); }
  ~LogSwitchGuard() { Engine::Log::SetEnabled(_enabled); }
  LogSwitchGuard(const LogSwitchGuard&) = delete;
  LogSwitchGuard& operator=(const LogSwitchGuard&) = delete;

private:
  bool _enabled;
};

class SetupLogging : public TestSupport::RuntimeTest {
protected:
  SetupLogging() {
    runtime.Scenes().SetBuildScenes({"Game", "Level1"});
    for (const char* name : {"Game", "Level1"}) {
      runtime.Scenes().RegisterSceneFactory(name,
                                            [](Engine::Scene& s) { s.CreateObject("Talker").AddComponent<Chatty>(); });
    }
    // Registered before any scene is loaded, so that the first load can trigger it.
    runtime.OnFirstSceneLoaded(&BraskGame::LogController::SetupLogging);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (const Engine::LogLine& line : capture.Lines()) messages.push_back(line.message);
    return messages;
  }

  // Declared before the capture, so the old switch value comes back only after the capture is
  // gone.
  LogSwitchGuard logSwitch;
  Engine::LogCapture capture;
};

// Awake and OnEnable of the first Talker come before the hook, its Start and Update after it, so
// those two are missing from the list. The later loads create new Talkers, one added to the
// running scene and one replacing it, and they stay silent too, as does an error.
TEST_F(SetupLogging, WritesItsLineOnceAfterTheFirstSceneIsEnabledAndSilencesEverythingAfter) {
  runtime.Scenes().LoadScene("Game");
  Frames(3);
  runtime.Scenes().LoadSceneAsync("Level1", Engine::LoadSceneMode::Additive);
  Frames(2);
  runtime.Scenes().LoadScene("Game");
  Frames(2);
  Engine::Log::Error("late error");
  EXPECT_THAT(Messages(), ElementsAre("Awake", "OnEnable", "Setting up logs"));
  EXPECT_EQ(capture.Lines()[2].level, Engine::LogLevel::Info);
  EXPECT_FALSE(Engine::Log::Enabled());
}

}  // namespace
