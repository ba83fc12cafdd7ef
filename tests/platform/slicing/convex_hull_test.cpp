/*
 * Builds hulls from point clouds and checks how many corners come back. A second check rejects
 * repeated positions, since a duplicate could otherwise make up for a missing corner. Most clouds
 * are mesh primitives, whose corner counts follow from their segment numbers.
 */
#include "platform/slicing/convex_hull.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>

#include "platform/mesh/primitives.h"

namespace {

using namespace Engine;

// Points merge only when all three coordinates are exactly equal.
std::size_t Distinct(const std::vector<Vector3>& points) {
  std::set<std::tuple<float, float, float>> seen;
  for (const Vector3& p : points) seen.emplace(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f);
  return seen.size();
}

struct HullCase {
  const char* name;
  std::vector<Vector3> points;
  std::size_t corners;
};

void PrintTo(const HullCase& c, std::ostream* out) { *out << c.name; }

std::vector<Vector3> WithInsidePoints(std::vector<Vector3> points, int count) {
  // A fixed seed gives the same cloud on each run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> inside(-0.2f, 0.2f);
  for (int i = 0; i < count; ++i) points.emplace_back(inside(random), inside(random), inside(random));
  return points;
}

class Hulls : public ::testing::TestWithParam<HullCase> {};

TEST_P(Hulls, KeepExactlyTheCorners) {
  const HullCase& c = GetParam();
  ConvexHullBuilder builder;
  std::vector<Vector3> corners;
  builder.Build(c.points, corners);
  EXPECT_EQ(corners.size(), c.corners);
  EXPECT_EQ(Distinct(corners), corners.size()) << "a corner came out twice";
}

// The sphere's 8 stacks leave 7 rings of 16 plus two poles, 114; the cylinder has two rims of 20.
// A flat cloud gives 3 points, not 4.
INSTANTIATE_TEST_SUITE_P(
    Clouds, Hulls,
    ::testing::Values(HullCase{"BoxMeshWithSharedCorners", MakeBox().positions, 8},
                      HullCase{"BoxCornersAmongInsidePoints", WithInsidePoints(MakeBox().positions, 500), 8},
                      HullCase{"CylinderRims", MakeCylinder(0.5f, 1.0f, 20, 1).positions, 40},
                      HullCase{"SpherePoints", MakeSphere(0.5f, 16, 8).positions, 16 * 7 + 2},
                      HullCase{"FlatSquareGivesItsExtremes", MakePlane(1, 1, 4).positions, 3},
                      HullCase{"TooFewPoints", {{0, 0, 0}, {1, 0, 0}}, 2}),
    [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
