#include "app/balance_player.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace App {
namespace {

// A board swaying 300 pixels to each side of x 500 once in 4 seconds, watched at 60 frames a second.
constexpr double kLoop = 4.0;
constexpr double kReach = 300.0;

Engine::Vector2 SwayAt(double time) {
  return {static_cast<float>(500.0 + kReach * std::sin(2.0 * std::numbers::pi * time / kLoop)), 800.0f};
}

BoardWatch WatchedUntil(double until) {
  BoardWatch watch;
  for (int frame = 0; frame <= static_cast<int>(std::lround(until * 60.0)); ++frame) {
    watch.See(frame / 60.0, SwayAt(frame / 60.0));
  }
  return watch;
}

struct Foresight {
  const char* when;
  double now;
  double ahead;
  float within;  // pixels
};

TEST(BoardWatch, ForeseesASwayOverAThrowsFlightAndItsTurn) {
  const Foresight cases[] = {
      {"as it crosses the middle", 4.0, 0.5, 50.0f},
      {"coming up to the turn", 0.6, 0.5, 25.0f},
      {"at the turn, coming back", 1.0, 0.8, 40.0f},
      {"just past the turn", 1.2, 0.3, 10.0f},
      {"now", 2.5, 0.0, 0.5f},
  };
  for (const Foresight& c : cases) {
    SCOPED_TRACE(c.when);
    const BoardWatch watch = WatchedUntil(c.now);
    const std::optional<Engine::Vector2> expected = watch.Expect(c.ahead);
    ASSERT_TRUE(expected);
    const Engine::Vector2 actual = SwayAt(c.now + c.ahead);
    EXPECT_NEAR(expected->x, actual.x, c.within);
    EXPECT_NEAR(expected->y, actual.y, 0.5f);
  }
}

TEST(BoardWatch, SeesATurnComingWhereASteadySpeedWouldCarryOn) {
  // Just before the turn the board still moves outwards, but where it is expected half a second on
  // is back inside where it is now.
  const BoardWatch watch = WatchedUntil(0.9);
  const std::optional<Engine::Vector2> expected = watch.Expect(0.5);
  ASSERT_TRUE(expected);
  EXPECT_LT(expected->x, SwayAt(0.9).x);
}

TEST(BoardWatch, ForeseesNothingUntilItHasWatchedLongEnoughOrAfterClearing) {
  BoardWatch watch;
  EXPECT_FALSE(watch.Expect(0.5));
  for (int frame = 0; frame < 6; ++frame) watch.See(frame / 60.0, SwayAt(frame / 60.0));
  EXPECT_FALSE(watch.Expect(0.5)) << "a twelfth of a second is too short to judge a change of speed";
  for (int frame = 6; frame <= 13; ++frame) watch.See(frame / 60.0, SwayAt(frame / 60.0));
  EXPECT_TRUE(watch.Expect(0.5));
  watch.Clear();
  EXPECT_FALSE(watch.Expect(0.5)) << "a new board is watched afresh";
}

}  // namespace
}  // namespace App
