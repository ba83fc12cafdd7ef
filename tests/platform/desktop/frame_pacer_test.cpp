/*
 * Feeds real time deltas to the frame pacer and checks how many fixed steps it hands out, what it
 * keeps for later and what it gives up.
 */
#include "platform/desktop/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace Engine {
namespace {

constexpr double kStep = FramePacer::DefaultStep;

// Each row feeds real time deltas in turn and expects the frames handed out after each.
TEST(FramePacer, HandsOutWholeFramesAndSlipsPastFour) {
  // Ten steps at once give four frames, and the other six go to the slipped total. The next single
  // step then gives just one, so no backlog is carried over.
  const struct {
    const char* name;
    std::vector<double> deltas;
    std::vector<int> frames;
    double slipped;
  } cases[] = {
      {"one step a present", {kStep, kStep, kStep}, {1, 1, 1}, 0.0},
      {"half steps add up", {kStep / 2, kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0, 1}, 0.0},
      {"a timer a hair short still counts", {kStep * (1 - 1e-9)}, {1}, 0.0},
      {"behind by three", {3 * kStep}, {3}, 0.0},
      {"behind by four", {4 * kStep}, {4}, 0.0},
      {"far behind: four, the rest lets go", {10 * kStep, kStep}, {4, 1}, 6 * kStep},
      {"time going back counts as none", {-1.0, kStep}, {0, 1}, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FramePacer pacer;
    std::vector<int> got;
    for (double delta : c.deltas) got.push_back(pacer.Advance(delta));
    EXPECT_EQ(got, c.frames);
    EXPECT_NEAR(pacer.Slipped(), c.slipped, 1e-9);
  }
}

TEST(FramePacer, ResetDropsGatheredTime) {
  FramePacer pacer;
  EXPECT_EQ(pacer.Advance(kStep * 0.9), 0);
  pacer.Reset();
  // Without the reset, 0.9 and 0.5 of a step would make 1.4 and hand out a frame.
  EXPECT_EQ(pacer.Advance(kStep * 0.5), 0);
  EXPECT_NEAR(pacer.Pending(), kStep * 0.5, 1e-12);
}

}  // namespace
}  // namespace Engine
