/*
 * Drives a TimeManager through its two event channels and UnDoSlowMotion, and reads the outcome
 * from the global clock, a physics step counter and the trace. Each test gets its manager from
 * MakeManager, which connects the fixture's channels before the object is activated. Raising
 * success slows the clock, while raising ended or calling UnDoSlowMotion brings it back.
 * ExpectClock checks the time scale and the fixed step together, because the two have to change as
 * a pair.
 */
#include "presentation/time_manager.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/trace/trace.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using ::testing::HasSubstr;
using namespace Engine;
using Corvane::GameEvent;
using TestSupport::RuntimeTest;

namespace {

// Counts the physics steps that run.
class StepCounter final : public Component {
public:
  void FixedUpdate() override { ++steps; }
  int steps = 0;
};

class SlowMotion : public RuntimeTest {
protected:
  // The object stays inactive while the channels are assigned, so the manager's start-up code
  // first runs at SetActive(true) and finds both in place.
  TimeManager& MakeManager() {
    SceneObject& object = scene.CreateObject("Time");
    object.SetActive(false);
    auto& manager = object.AddComponent<TimeManager>();
    manager.onCardSuccess = &success;
    manager.onGameEnded = &ended;
    object.SetActive(true);
    return manager;
  }

  void ExpectClock(float scale, float step) {
    EXPECT_FLOAT_EQ(Time::TimeScale(), scale);
    EXPECT_NEAR(Time::FixedDeltaTime(), step, 1e-7f);
  }

  GameEvent success{"OnCardSuccess"}, ended{"OnGameEnded"};
};

TEST_F(SlowMotion, EnablingForcesNormalSpeedAndPublishesTheManager) {
  // Starting from values other than the normal ones shows that enabling writes both of them.
  Time::SetTimeScale(0.5f);
  Time::SetFixedDeltaTime(0.1f);
  TimeManager& manager = MakeManager();
  ExpectClock(1.0f, 0.02f);
  EXPECT_EQ(TimeManager::Instance.Get(), &manager);
}

TEST_F(SlowMotion, SuccessSlowsAndEitherWayBackRestoresInAnyOrder) {
  enum Step { Success, Ended, Undo };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    float scale;
    float step;
  };
  // The slow step is the normal one times the scale: 0.02 * 0.3 = 0.006. Two successes still give
  // 0.3 and not 0.09, so slowing down does not compound.
  const Case cases[] = {
      {"a success", {Success}, 0.3f, 0.006f},
      {"two successes in a row", {Success, Success}, 0.3f, 0.006f},
      {"success, then the game ends", {Success, Ended}, 1.0f, 0.02f},
      {"success, then the camera's reset", {Success, Undo}, 1.0f, 0.02f},
      {"success, game ended, then the camera's reset", {Success, Ended, Undo}, 1.0f, 0.02f},
      {"success, reset, game ended", {Success, Undo, Ended}, 1.0f, 0.02f},
      {"the game ended before a later success", {Ended, Success}, 0.3f, 0.006f},
      {"slow again after coming back", {Success, Undo, Success}, 0.3f, 0.006f},
  };
  TimeManager& manager = MakeManager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One manager serves all the cases, so each begins by going back to 1.0 and 0.02.
    manager.UnDoSlowMotion();
    for (Step step : c.steps) {
      if (step == Success) success.Raise();
      if (step == Ended) ended.Raise();
      if (step == Undo) manager.UnDoSlowMotion();
    }
    ExpectClock(c.scale, c.step);
  }
}

TEST_F(SlowMotion, PhysicsKeepsStepping50TimesPerRealSecondAtEitherSpeed) {
  auto& counter = scene.CreateObject("Counter").AddComponent<StepCounter>();
  MakeManager();
  Frames(60);
  const int normal = counter.steps;
  success.Raise();
  counter.steps = 0;
  const double before = Time::GameTime();
  // Sixty frames are one real second, which is 0.3 s of game time here; 0.3 / 0.006 = 50 steps,
  // the same as 1 / 0.02 at normal speed. The tolerance of one step allows for a remainder carried
  // across the ends of the count.
  Frames(60);
  EXPECT_NEAR(Time::GameTime() - before, 0.3, 1e-6);
  EXPECT_NEAR(counter.steps, 50, 1);
  EXPECT_NEAR(normal, 50, 1);
}

TEST_F(SlowMotion, TheChannelsReachTheManagerWhileItsObjectLivesEvenWhenDisabled) {
  TimeManager& manager = MakeManager();
  manager.GetSceneObject().SetActive(false);
  success.Raise();
  ExpectClock(0.3f, 0.006f);
  ended.Raise();
  ExpectClock(1.0f, 0.02f);

  Destroy(manager.GetSceneObject());
  Frames();
  success.Raise();
  ExpectClock(1.0f, 0.02f);
  EXPECT_EQ(TimeManager::Instance.Get(), nullptr);
}

TEST_F(SlowMotion, EveryChangeWritesTheScaleAndStepToTheTrace) {
  std::ostringstream out;
  {
    // The inner scope ends the session before its text is read.
    TraceSession session(out);
    MakeManager();
    success.Raise();
    ended.Raise();
  }
  const std::string trace = out.str();
  EXPECT_THAT(trace, HasSubstr(R"("kind":"time.scale","scale":1,"fixedStep":0.02})"));
  EXPECT_THAT(trace, HasSubstr(R"("kind":"time.scale","scale":0.3,"fixedStep":0.006})"));
  std::size_t lines = 0;
  for (std::size_t at = trace.find("time.scale"); at != std::string::npos; at = trace.find("time.scale", at + 1)) ++lines;
  // One line each for enabling, the success and the game's end.
  EXPECT_EQ(lines, 3u);
}

}  // namespace
