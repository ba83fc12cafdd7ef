/*
 * Feeds a TrailRibbon made-up positions and times by hand and checks which points it keeps, in
 * what order, and how they fade. No scene or runtime is needed, because Sample takes both the
 * position and the time. What a sample does depends on the one before it, so the order of the
 * calls is part of each case. Index 0 is the newest point.
 */
#include "platform/render/trail_ribbon.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Each row feeds positions one frame apart (x only) and expects the ribbon's points, newest first.
TEST(TrailRibbon, KeepsThePointsOfAFlight) {
  const struct {
    const char* name;
    std::vector<float> xs;
    std::vector<float> points;
  } cases[] = {
      {"standing still adds none", {1, 1, 1}, {}},
      {"slower than minSpeed adds none", {0, 0.01f, 0.02f}, {}},
      {"moving starts where it was a frame ago", {0, 0.5f}, {0.5f, 0}},
      {"flying on", {0, 0.5f, 1.0f, 1.5f}, {1.5f, 1.0f, 0.5f, 0}},
      {"slowing down keeps the flight but adds nothing", {0, 0.5f, 1.0f, 1.01f}, {1.0f, 0.5f, 0}},
      {"held, then thrown: the ribbon starts at the throw", {0, 0.01f, 0.02f, 0.52f}, {0.52f, 0.02f}},
      {"a jump starts afresh", {0, 0.5f, 10.0f}, {}},
      {"a jump, then flying from there", {0, 0.5f, 10.0f, 10.5f}, {10.5f, 10.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrailRibbon ribbon;
    ribbon.minSpeed = 2.0f;  // 1/30 of a unit a frame
    // At 60 frames a second a move of 0.01 is 0.6 units a second, below minSpeed, and one of 0.5
    // is 30, well above it.
    for (std::size_t i = 0; i < c.xs.size(); ++i) ribbon.Sample({c.xs[i], 0.0f, 0.0f}, static_cast<double>(i) * kFrame);
    std::vector<float> got;
    for (int i = 0; i < ribbon.Count(); ++i) got.push_back(ribbon.At(i).position.x);
    EXPECT_EQ(got, c.points);
  }
}

TEST(TrailRibbon, TheRingKeepsTheNewestAndClearingEmptiesIt) {
  TrailRibbon ribbon;
  // Ten more than fit, so the ring has to wrap and overwrite its oldest points.
  const int samples = TrailRibbon::Capacity + 10;
  for (int i = 0; i < samples; ++i) ribbon.Sample({static_cast<float>(i), 0.0f, 0.0f}, i * kFrame);
  ASSERT_EQ(ribbon.Count(), TrailRibbon::Capacity);
  EXPECT_EQ(ribbon.At(0).position.x, static_cast<float>(samples - 1));
  // Samples 0 to 9 have been overwritten, so the oldest point left is at x = 10.
  EXPECT_EQ(ribbon.At(TrailRibbon::Capacity - 1).position.x, static_cast<float>(samples - TrailRibbon::Capacity));
  EXPECT_DOUBLE_EQ(ribbon.At(0).time, (samples - 1) * kFrame);
  // A second sample in the same frame changes nothing.
  ribbon.Sample({100.0f, 0.0f, 0.0f}, (samples - 1) * kFrame);
  EXPECT_EQ(ribbon.At(0).position.x, static_cast<float>(samples - 1));
  // Switched off (the card stuck) or on again (taken from the pool): no ribbon from before.
  ribbon.OnDisable();
  EXPECT_EQ(ribbon.Count(), 0);
  ribbon.Sample({0.5f, 0.0f, 0.0f}, samples * kFrame);
  EXPECT_EQ(ribbon.Count(), 0) << "the first sample after clearing only notes where the object is";
}

TEST(TrailRibbon, FadesOverItsTime) {
  TrailRibbon ribbon;
  ribbon.time = 0.2f;
  const struct {
    double age;
    float fade;
  } cases[] = {{0.0, 1.0f}, {0.1, 0.5f}, {0.2, 0.0f}, {1.0, 0.0f}, {-0.1, 1.0f}};
  // The fade falls in a straight line: at age 0.1 of 0.2 half is left. It stops at 0 for older
  // points and at 1 for times still ahead.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(ribbon.Fade(c.age), c.fade) << c.age;
  ribbon.time = 0.0f;
  // With no time to fade over, the answer must be 0 and not the result of dividing zero by zero.
  EXPECT_EQ(ribbon.Fade(0.0), 0.0f);
}

}  // namespace
}  // namespace Engine
