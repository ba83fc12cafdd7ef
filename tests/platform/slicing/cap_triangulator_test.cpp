/*
 * Flattens loops of 2D points into the index lists the triangulator takes, then judges the
 * triangles by what they cover. No expected triangle list is kept, so any valid split passes.
 * Instead no triangle may run clockwise, the areas must add up to the outline's, and the number of
 * points used must match.
 */
#include "platform/slicing/cap_triangulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using namespace Engine;

struct Outline {
  std::vector<std::vector<Point2>> loops;  // outer ones counter-clockwise, holes clockwise
  double area;
  std::size_t unusedPoints = 0;            // points of loops that are left out
};

struct FillCase {
  const char* name;
  Outline outline;
};

void PrintTo(const FillCase& c, std::ostream* out) { *out << c.name; }

std::vector<Point2> Square(double x0, double y0, double x1, double y1, bool clockwise = false) {
  std::vector<Point2> square{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  if (clockwise) std::reverse(square.begin(), square.end());
  return square;
}

// Areas are worked by hand: Comb is 5 x 3 less two 1 x 2 notches, 11; HoleBehindAReflexCorner is
// 36 less a notch triangle of 2 and a hole of 1, 33.
const FillCase kFillCases[] = {
    {"Square", {{Square(0, 0, 1, 1)}, 1.0}},
    {"CollinearPointsOnEveryEdge", {{{{0, 0}, {0.5, 0}, {1, 0}, {1, 0.25}, {1, 0.5}, {1, 1}, {0.5, 1}, {0, 1}, {0, 0.5}}}, 1.0}},
    {"Comb", {{{{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}}, 11.0}},
    {"SquareWithAHole", {{Square(0, 0, 4, 4), Square(1, 1, 3, 3, true)}, 12.0}},
    {"TwoHolesSideBySide", {{Square(0, 0, 6, 3), Square(1, 1, 2, 2, true), Square(4, 1, 5, 2, true)}, 16.0}},
    {"HoleBehindAReflexCorner",
     {{{{0, 0}, {6, 0}, {6, 6}, {0, 6}, {0, 4}, {4, 3.5}, {0, 3}}, Square(1, 1, 2, 2, true)}, 36.0 - 2.0 - 1.0}},
    {"TwoSeparateOutlines", {{Square(0, 0, 1, 1), Square(2, 0, 4, 1)}, 3.0}},
    {"HoleOutsideEveryOutlineIsLeftOut", {{Square(0, 0, 1, 1), Square(3, 3, 4, 4, true)}, 1.0, 4}},
    {"ZeroAreaLoopIsLeftOut", {{Square(0, 0, 1, 1), {{2, 2}, {3, 2}, {4, 2}}}, 1.0, 3}},
};

class CapFill : public ::testing::TestWithParam<FillCase> {};

TEST_P(CapFill, CoversTheOutlineWithCounterClockwiseTriangles) {
  const Outline& outline = GetParam().outline;
  std::vector<Point2> points;
  // Loop i runs from starts[i] up to, but not including, starts[i + 1]; a square with a square
  // hole gives 0, 4, 8.
  std::vector<std::uint32_t> loops, starts{0};
  for (const auto& loop : outline.loops) {
    for (const Point2& p : loop) {
      loops.push_back(static_cast<std::uint32_t>(points.size()));
      points.push_back(p);
    }
    starts.push_back(static_cast<std::uint32_t>(loops.size()));
  }
  CapTriangulator triangulator;
  std::vector<std::uint32_t> triangles;
  triangulator.Triangulate(points, loops, starts, triangles);
  ASSERT_EQ(triangles.size() % 3, 0u);
  double area = 0.0;
  std::set<std::uint32_t> used;
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    const Point2 &a = points[triangles[t]], &b = points[triangles[t + 1]], &c = points[triangles[t + 2]];
    // Twice the signed area, positive when a, b, c turn counter-clockwise; zero passes, which
    // allows flat triangles on collinear points.
    const double twice = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_GE(twice, 0.0) << "triangle " << t / 3 << " runs clockwise";
    area += twice * 0.5;
    used.insert(triangles.begin() + static_cast<std::ptrdiff_t>(t), triangles.begin() + static_cast<std::ptrdiff_t>(t) + 3);
  }
  // With no negative areas to cancel out, filling the hole of SquareWithAHole would give 16
  // instead of 12.
  EXPECT_NEAR(area, outline.area, 1e-9);
  // Points in the middle of an edge count too: CollinearPointsOnEveryEdge must use all 9.
  EXPECT_EQ(used.size(), points.size() - outline.unusedPoints);
}

INSTANTIATE_TEST_SUITE_P(Outlines, CapFill, ::testing::ValuesIn(kFillCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

}  // namespace
