/*
 * Checks the seeded random generator and the log. Both keep process-wide state reached through
 * static calls, so the random tests seed first and the log test switches logging back on when
 * done.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"

using namespace Engine;

namespace {

TEST(RandomNumbers, SameSeedSameSequence) {
  Random::InitState(42);
  std::vector<int> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random::Range(0, 1000));
  Random::InitState(42);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<std::size_t>(i)]);
}

TEST(RandomNumbers, RangesRespectTheirBounds) {
  Random::InitState(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(-2, 3);
    ASSERT_GE(v, -2);
    ASSERT_LT(v, 3);
    seen.insert(v);
    const float f = Random::Range(0.5f, 0.75f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 0.75f);
  }
  // The half-open range from -2 to 3 holds -2, -1, 0, 1 and 2.
  EXPECT_EQ(seen.size(), 5u) << "every value of a half-open range comes up";
  EXPECT_EQ(Random::Range(7, 7), 7);
  // An empty or reversed integer range yields its first argument, while a reversed float range
  // gives a value between the two bounds.
  EXPECT_EQ(Random::Range(7, 3), 7);
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
  const float reversed = Random::Range(1.0f, -1.0f);
  EXPECT_GE(reversed, -1.0f);
  EXPECT_LE(reversed, 1.0f);
}

TEST(GameLog, LinesCarryLevelAndContextAndStopWhenSwitchedOff) {
  LogCapture capture;
  SceneObject card("Card");
  Log::Info("hello");
  Log::Warning("careful", &card);
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(FormatLogLine(capture.Lines()[1]), "warning: careful [Card]");
  // Only the Log call is silenced. The third captured line is therefore the Diagnostics one, after
  // hello and careful.
  Log::SetEnabled(false);
  Log::Error("unseen");
  Diagnostics::Error("engine diagnostics are never switched off");
  Log::SetEnabled(true);
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(capture.Lines()[2].level, LogLevel::Error);
}

}  // namespace
