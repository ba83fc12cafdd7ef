#include "platform/render/effect_geometry.h"

#include <gtest/gtest.h>

#include "platform/render/trail_ribbon.h"

namespace Engine {
namespace {

using RenderDetail::EffectGeometry;

// A ribbon of `points` along x, one frame apart, all of them young.
void Fly(TrailRibbon& ribbon, int points) {
  ribbon.time = 10.0f;
  for (int i = 0; i < points; ++i) ribbon.Sample({0.1f * static_cast<float>(i), 0.0f, 0.0f}, i / 60.0);
  ASSERT_EQ(ribbon.Count(), points);
}

// The list never grows past its capacity, and a shape that does not fit whole is left out rather
// than torn: shadows fill it in whole discs, a ribbon too long for the rest adds nothing, and the
// longest that fits goes in whole.
TEST(EffectGeometry, AFullListLeavesWholeShapesOut) {
  EffectGeometry effects;
  constexpr std::size_t kShadow = 108;  // twelve segments of three triangles
  std::size_t before = 0;
  do {
    before = effects.Vertices().size();
    effects.Shadow({0.0f, 0.0f, 0.0f}, {1.0f, 1.0f}, 0.5f);
  } while (effects.Vertices().size() > before);
  const std::size_t full = EffectGeometry::Capacity / kShadow * kShadow;
  ASSERT_EQ(effects.Vertices().size(), full);
  const std::size_t rest = EffectGeometry::Capacity - full;
  const int points = static_cast<int>(rest / 6) + 1;  // the longest ribbon that fits, six vertices a step

  const Vector3 eye{0.0f, 0.0f, -5.0f};
  TrailRibbon tooLong;
  Fly(tooLong, points + 1);
  effects.Ribbon(tooLong, eye, tooLong.At(0).time);
  EXPECT_EQ(effects.Vertices().size(), full);

  TrailRibbon fits;
  Fly(fits, points);
  effects.Ribbon(fits, eye, fits.At(0).time);
  EXPECT_EQ(effects.Vertices().size(), full + static_cast<std::size_t>(points - 1) * 6);
}

}  // namespace
}  // namespace Engine
