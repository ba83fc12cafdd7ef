/*
 * Pins down the exact frame in which delayed components act, by stepping the runtime one frame at
 * a time and recording the clock's frame count. Each test adds its component to an inactive
 * object, sets the fields and listeners, and only then activates it, so that the delay is in place
 * when the component starts. Tables of cases cover a delayed response, a delayed destruction and a
 * delayed reaction to a raised event; one more test slows the time scale.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "support/runtime_fixture.h"
#include "toolkit/random_proxies.h"
#include "toolkit/utilities.h"
#include "toolkit_support.h"

using ::testing::ElementsAre;
using ToolkitTests::AddInactive;

namespace {

// The frames are 1/60 s and the object comes alive before frame 1, so Start runs in frame 1 at a
// game time of 1/60. Most delays sit between frames so that each case has one right frame.
struct DelayCase {
  const char* name;
  float delay;
  int disableInFrame;  // 0: never
  int destroyInFrame;  // 0: never
  std::vector<std::int64_t> frames;  // of the responses
};
void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }

class StartAfterDelay : public TestSupport::RuntimeTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(StartAfterDelay, RunsTheResponseOnceItsDelayHasPassed) {
  const DelayCase& c = GetParam();
  auto& starter = AddInactive<Game::Utilities::StartAfter>(scene, "starter");
  starter.delay = c.delay;
  std::vector<std::int64_t> frames;
  starter.delayedResponse.AddListener([&] { frames.push_back(runtime.GetClock().frameCount); });
  // Becomes false once the object is destroyed, which keeps the loop below from touching it
  // afterwards.
  Engine::Ref<Engine::SceneObject> object(starter.GetSceneObject());
  object->SetActive(true);
  for (int frame = 1; frame <= 90; ++frame) {
    // Both changes are made just before the numbered frame runs, so a 10 takes effect after nine
    // complete frames.
    if (frame == c.disableInFrame && object) object->SetActive(false);
    if (frame == c.destroyInFrame && object) Engine::Destroy(*object);
    Frames(1);
  }
  EXPECT_EQ(frames, c.frames);
}

// Start runs at 1/60 s, so 0.51 s is due at 31.6/60 and the first frame at or past that is 32. One
// second is due at exactly 61/60, which is frame 61. Zero and negative delays are already due, yet
// still wait for frame 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartAfterDelay,
    ::testing::Values(DelayCase{"ZeroMeansTheNextFrame", 0.0f, 0, 0, {2}},
                      DelayCase{"HalfASecond", 0.51f, 0, 0, {32}},
                      DelayCase{"OneSecondLandsOnAFrame", 1.0f, 0, 0, {61}},
                      DelayCase{"DisabledMeanwhileStillRuns", 0.51f, 10, 0, {32}},
                      DelayCase{"DestroyedMeanwhileDropsIt", 0.51f, 0, 10, {}},
                      DelayCase{"NegativeMeansTheNextFrame", -1.0f, 0, 0, {2}}),
    [](const auto& param) { return std::string(param.param.name); });

using StartAfterScaled = TestSupport::RuntimeTest;

TEST_F(StartAfterScaled, FollowsTheTimeScale) {
  auto& starter = AddInactive<Game::Utilities::StartAfter>(scene, "starter");
  starter.delay = 0.3f;
  // Stays 0 if the response never runs, which no real frame number here can equal.
  std::int64_t frame = 0;
  starter.delayedResponse.AddListener([&] { frame = runtime.GetClock().frameCount; });
  // Set before activation, so that frame 1 already advances the game time by only half a step.
  runtime.GetClock().timeScale = 0.5f;
  starter.GetSceneObject().SetActive(true);
  Frames(60);
  // Start in frame 1 at game time 1/120, due at 37/120 s: frame 37 at half speed.
  EXPECT_EQ(frame, 37);
}

struct DestroyCase {
  const char* name;
  float delay;
  // The count after the last frame that left the object alive; 0 means that it did not outlive
  // frame 1.
  std::int64_t lastFrameAlive;
};
void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class DestroyAfterDelay : public TestSupport::RuntimeTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyAfterDelay, DestroysItsObjectAtTheEndOfTheDueFrame) {
  const DestroyCase& c = GetParam();
  auto& destroyer = AddInactive<BraskFramework::Game::Utilities::DestroyAfter>(scene, "doomed");
  destroyer.delay = c.delay;
  Engine::Ref<Engine::SceneObject> object(destroyer.GetSceneObject());
  object->SetActive(true);
  std::int64_t lastAlive = 0;
  // Ends as soon as the object is gone. If it is never destroyed, the limit of 90 frames ends the
  // loop and the check below fails.
  for (int frame = 1; frame <= 90 && object; ++frame) {
    Frames(1);
    if (object) lastAlive = runtime.GetClock().frameCount;
  }
  EXPECT_FALSE(object);
  // Alive after frame lastAlive, gone at the end of the next one.
  EXPECT_EQ(lastAlive, c.lastFrameAlive);
}

// Unlike a delayed response, a zero delay acts in frame 1 itself. For 0.51 s the due time is
// 31.6/60, so the object goes at the end of frame 32 and was last seen alive after frame 31.
INSTANTIATE_TEST_SUITE_P(Cases, DestroyAfterDelay,
                         ::testing::Values(DestroyCase{"ZeroMeansTheEndOfTheFirstFrame", 0.0f, 0},
                                           DestroyCase{"HalfASecond", 0.51f, 31}),
                         [](const auto& param) { return std::string(param.param.name); });

// A proxy raised in frame f with delay d runs its response in the first frame after f whose game
// time is at least f/60 + d.
struct ProxyCase {
  const char* name;
  float delay;
  // Must be in ascending order, because the loop only moves forward through it. Repeating a number
  // raises twice in the same frame.
  std::vector<int> raiseAfterFrames;
  std::vector<std::int64_t> frames;
};
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.name; }

class ProxyDelay : public TestSupport::RuntimeTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxyDelay, RunsTheChosenResponseItsDelayAfterEachRaise) {
  const ProxyCase& c = GetParam();
  Corvane::GameEvent channel("OnTest");
  auto& proxy = AddInactive<BraskFramework::EventRaisers::EngineCallbacks::RandomGameEventProxy>(scene, "proxy");
  proxy.delay = c.delay;
  proxy.gameEvent = &channel;
  std::vector<std::int64_t> frames;
  proxy.onGameEventTriggered.AddListener([&] { frames.push_back(runtime.GetClock().frameCount); });
  proxy.GetSceneObject().SetActive(true);
  std::size_t next = 0;
  for (int frame = 0; frame <= 200; ++frame) {
    // Raises happen between frames, with the clock still at the frame that has just run. A while
    // and not an if, so that {5, 5} gives two raises before frame 6.
    while (next < c.raiseAfterFrames.size() && c.raiseAfterFrames[next] == frame) {
      channel.Raise();
      ++next;
    }
    Frames(1);
  }
  EXPECT_EQ(frames, c.frames);
}

// A raise after frame 5 with 1.5 s is due 90 frames later, in 95, and one after frame 35 in 125.
// Overlapping delays run separately, and two raises in one frame give two responses in frame 35.
INSTANTIATE_TEST_SUITE_P(Cases, ProxyDelay,
                         ::testing::Values(ProxyCase{"ZeroMeansTheNextFrame", 0.0f, {5}, {6}},
                                           ProxyCase{"OneAndAHalfSeconds", 1.5f, {5}, {95}},
                                           ProxyCase{"TwoRaisesHalfASecondApart", 1.5f, {5, 35}, {95, 125}},
                                           ProxyCase{"TwoRaisesInOneFrame", 0.5f, {5, 5}, {35, 35}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
