/*
 * Checks that opening the pause panel stops game time and that resuming it, or destroying it while
 * open, gives the clock back. The fixture builds the panel object, the button and the component.
 * The tests then drive it directly or through its static calls and read the time scale, the game
 * time and, in the last test, the trace text.
 */
#include "presentation/pause_panel.h"

#include <memory>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/trace/trace.h"
#include "support/runtime_fixture.h"

using ::testing::HasSubstr;

namespace {

class Pause : public TestSupport::RuntimeTest {
protected:
  PausePanel& MakePanel() {
    panel = &scene.CreateObject("PausePanel");
    // Starts hidden, so an active panel later on is the work of Open.
    panel->SetActive(false);
    button = &scene.CreateObject("PauseButton");
    auto& made = scene.CreateObject("PauseCanvas").AddComponent<PausePanel>();
    made.panel = panel;
    made.button = button;
    return made;
  }

  Engine::SceneObject* panel = nullptr;
  Engine::SceneObject* button = nullptr;
};

TEST_F(Pause, TheClockStandsStillWhileOpenAndGetsItsOwnScaleBack) {
  PausePanel& pause = MakePanel();
  // A scale other than 1 tells putting the earlier value back apart from a plain reset to normal
  // speed.
  Engine::Time::SetTimeScale(0.3f);
  ASSERT_TRUE(pause.Open());
  EXPECT_FALSE(pause.Open()) << "already open";
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(PausePanel::IsPaused());
  const double stood = Engine::Time::GameTime();
  Frames(30);
  EXPECT_EQ(Engine::Time::GameTime(), stood);
  pause.Resume();
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 0.3f) << "slow motion goes on after the pause";
  EXPECT_FALSE(PausePanel::IsPaused());
  Frames(30);
  EXPECT_GT(Engine::Time::GameTime(), stood);
}

// What the window calls: focus loss opens, Esc toggles; nothing while the button is not shown
// (before the session starts, after it ends).
TEST_F(Pause, TheWindowsCallsOpenAndToggleOnlyWhileThereIsPlayToPause) {
  EXPECT_FALSE(PausePanel::OpenCurrent()) << "no panel yet";
  PausePanel& pause = MakePanel();
  button->SetActive(false);
  EXPECT_FALSE(PausePanel::OpenCurrent());
  EXPECT_FALSE(pause.IsOpen());
  button->SetActive(true);
  EXPECT_TRUE(PausePanel::OpenCurrent());
  EXPECT_FALSE(PausePanel::OpenCurrent());
  EXPECT_TRUE(PausePanel::ToggleCurrent());
  EXPECT_FALSE(pause.IsOpen());
  EXPECT_TRUE(PausePanel::ToggleCurrent());
  EXPECT_TRUE(pause.IsOpen());
  EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 0.0f);
}

TEST_F(Pause, APanelThatGoesWhileOpenGivesTheClockBackAndTracesBothWays) {
  std::ostringstream out;
  // The stream is declared before the session that writes to it, so it outlives the session on
  // each way out of the test.
  auto trace = std::make_unique<Engine::TraceSession>(out);
  PausePanel& pause = MakePanel();
  pause.Open();
  Engine::Destroy(pause.GetSceneObject());
  Frames(1);
  EXPECT_FLOAT_EQ(Engine::Time::TimeScale(), 1.0f) << "a restart from the panel unloads it while open";
  // Ends the session before its text is read.
  trace.reset();
  EXPECT_THAT(out.str(), HasSubstr(R"("kind":"pause","open":true,"scale":0)"));
  EXPECT_THAT(out.str(), HasSubstr(R"("kind":"pause","open":false,"scale":1)"));
}

}  // namespace
