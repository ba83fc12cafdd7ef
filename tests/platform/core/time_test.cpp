#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "support/runtime_fixture.h"

using namespace Engine;

namespace {

struct StepCounter final : Component {
  int steps = 0;
  float deltaInStep = 0.0f;
  void FixedUpdate() override {
    ++steps;
    deltaInStep = Time::DeltaTime();
  }
};

struct AccumulatorCase {
  float timeScale;
  float fixedStep;
  double realFrame;
  int frames;
  int expectedSteps;
};
void PrintTo(const AccumulatorCase& c, std::ostream* os) {
  *os << "scale " << c.timeScale << ", step " << c.fixedStep << " s, frames of " << c.realFrame << " s, " << c.frames
      << " frames, " << c.expectedSteps << " steps";
}

class FixedSteps : public ::testing::TestWithParam<AccumulatorCase> {};

TEST_P(FixedSteps, AccumulateOnScaledTime) {
  const AccumulatorCase& c = GetParam();
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Test");
  auto& counter = scene.CreateObject("Counter").AddComponent<StepCounter>();
  Time::SetTimeScale(c.timeScale);
  Time::SetFixedDeltaTime(c.fixedStep);
  HeadlessDriver driver(runtime, c.realFrame);
  driver.RunFrames(c.frames);
  EXPECT_EQ(counter.steps, c.expectedSteps);
  if (counter.steps > 0) {
    EXPECT_FLOAT_EQ(counter.deltaInStep, c.fixedStep);
  }
}

INSTANTIATE_TEST_SUITE_P(Clock, FixedSteps,
                         ::testing::Values(
                             // Slow motion: one 0.006 s step for each 0.02 s real frame, never two or none.
                             AccumulatorCase{0.3f, 0.006f, 0.02, 500, 500},
                             AccumulatorCase{1.0f, 0.02f, 1.0 / 60.0, 600, 500},
                             AccumulatorCase{0.5f, 0.02f, 1.0 / 60.0, 600, 250},
                             AccumulatorCase{0.0f, 0.02f, 1.0 / 60.0, 100, 0},
                             // A stalled second-long frame is cut to a third of a second.
                             AccumulatorCase{1.0f, 0.02f, 1.0, 1, 16}));

TEST(Clock, FrameTimesAndScale) {
  Runtime runtime;
  HeadlessDriver driver(runtime);
  driver.RunFrames(60);
  EXPECT_NEAR(Time::GameTime(), 1.0, 1e-9);
  EXPECT_EQ(Time::FrameCount(), 60);
  Time::SetTimeScale(0.25f);
  driver.RunFrames(60);
  EXPECT_NEAR(Time::GameTime(), 1.25, 1e-6);
  EXPECT_NEAR(Time::UnscaledTime(), 2.0, 1e-9);
  EXPECT_NEAR(Time::DeltaTime(), 0.25f / 60.0f, 1e-7);
  EXPECT_NEAR(Time::UnscaledDeltaTime(), 1.0f / 60.0f, 1e-7);
  Time::SetTimeScale(-2.0f);
  EXPECT_EQ(Time::TimeScale(), 0.0f);
  LogCapture capture;
  Time::SetFixedDeltaTime(0.0f);
  EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

TEST(Clock, RunUntilStopsWhenTheConditionHolds) {
  Runtime runtime;
  HeadlessDriver driver(runtime);
  EXPECT_TRUE(driver.RunUntil([] { return Time::FrameCount() == 10; }, 100));
  EXPECT_EQ(Time::FrameCount(), 10);
  EXPECT_FALSE(driver.RunUntil([] { return false; }, 5));
  EXPECT_EQ(Time::FrameCount(), 15);
  driver.RunForGameTime(0.5);
  EXPECT_EQ(Time::FrameCount(), 45);
}

}  // namespace

namespace {

// Game time is not summed frame by frame: over long runs the sum drifts by whole frames (a
// 360,000 s run took a frame too many, a 3.6e7 s run 45).
TEST(Clock, GameTimeStaysExactOverLongRuns) {
  constexpr double step = HeadlessDriver::DefaultStep;
  Clock clock;
  while (!HeadlessDriver::HasReached(clock.gameTime, 360'000.0)) clock.BeginFrame(step);
  EXPECT_EQ(clock.frameCount, 21'600'000);
  // At one speed the time after n frames is n × step, rounded once: what the longer runs below
  // rely on.
  EXPECT_EQ(clock.gameTime, 21'600'000.0 * step);
  EXPECT_EQ(clock.unscaledTime, 21'600'000.0 * step);

  // Frames of changing length (slow motion, a window's uneven frames) do not drift either.
  Clock uneven;
  for (int i = 0; i < 1'000'000; ++i) {
    uneven.BeginFrame(1.0 / 60.0);
    uneven.BeginFrame(1.0 / 120.0);
  }
  EXPECT_NEAR(uneven.gameTime, 25'000.0, 1e-9);
}

TEST(Clock, ALongRunEndsInTheFrameThatReachesItsTime) {
  constexpr double step = HeadlessDriver::DefaultStep;
  const struct {
    double seconds;
    std::int64_t frames;
  } cases[] = {
      {0.5, 30},
      {360'000.0, 21'600'000},
      {36'000'000.0, 2'160'000'000},
      {36'000'000.05, 2'160'000'003},
      {1e9, 60'000'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_TRUE(HeadlessDriver::HasReached(static_cast<double>(c.frames) * step, c.seconds));
    EXPECT_FALSE(HeadlessDriver::HasReached(static_cast<double>(c.frames - 1) * step, c.seconds));
  }
}

}  // namespace
