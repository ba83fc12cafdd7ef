/*
 * Checks meshes from the primitive makers against values worked out by hand. A table pairs a maker
 * call with the volume and bounding size of the ideal solid, and one parameterised test runs the
 * same checks on every entry. The flat plane has no volume and open edges, so it has a test of its
 * own, and a last test pins exact triangle counts.
 */
#include "platform/mesh/primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "support/mesh_checks.h"

namespace {

using namespace Engine;
using namespace SliceChecks;

constexpr double Pi = std::numbers::pi;

struct PrimitiveCase {
  const char* name;
  std::function<Mesh()> make;
  double volume;     // of the smooth solid the mesh approximates
  // Room for flat facets: a 48-sided polygon inscribed in a circle has about 0.3% less area, well
  // inside 0.01.
  double tolerance;  // relative
  Vector3 size;
};

void PrintTo(const PrimitiveCase& c, std::ostream* out) { *out << c.name; }

// The card's rounded corners remove (4 - Pi) r² from its rectangle, with r² = 0.0025. The
// capsule's height of 2 includes both caps, which leaves a cylinder of length 1.
const PrimitiveCase kPrimitives[] = {
    {"Box", [] { return MakeBox({1, 2, 3}); }, 6.0, 1e-9, {1, 2, 3}},
    {"Cylinder", [] { return MakeCylinder(0.5f, 2.0f, 48, 3); }, Pi * 0.25 * 2.0, 0.01, {1, 2, 1}},
    {"Sphere", [] { return MakeSphere(0.5f, 48, 32); }, 4.0 / 3.0 * Pi * 0.125, 0.01, {1, 1, 1}},
    {"Capsule", [] { return MakeCapsule(0.5f, 2.0f, 48, 16); }, Pi * 0.25 * 1.0 + 4.0 / 3.0 * Pi * 0.125, 0.01, {1, 2, 1}},
    {"Card", [] { return MakeCard(0.6f, 0.9f, 0.02f, 0.05f, 8); }, (0.6 * 0.9 - (4.0 - Pi) * 0.0025) * 0.02, 0.01, {0.6f, 0.02f, 0.9f}},
    {"SquareCard", [] { return MakeCard(1.0f, 1.0f, 0.1f, 0.0f, 1); }, 0.1, 1e-6, {1, 0.1f, 1}},
    {"LatheCone", [] {
       const Vector2 profile[] = {{1.0f, -0.5f}, {0.0f, 0.5f}};
       return MakeLathe(profile, {.segments = 64});
     }, Pi / 3.0, 0.01, {2, 1, 2}},
};

class Primitives : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(Primitives, AreClosedOutwardAndTheRightSize) {
  const PrimitiveCase& c = GetParam();
  const Mesh mesh = c.make();
  EXPECT_EQ(ClosedSurfaceProblem(mesh), "");
  EXPECT_EQ(InwardFaceProblem(mesh), "");
  EXPECT_NEAR(MeshVolume(mesh), c.volume, c.tolerance * c.volume);
  EXPECT_NEAR(glm::distance(mesh.bounds.Size(), c.size), 0.0f, 1e-5f);
  EXPECT_NEAR(glm::length(mesh.bounds.Center()), 0.0f, 1e-5f) << "centred on the origin";
  // Fatal, because the loop below indexes both arrays by vertex.
  ASSERT_EQ(mesh.normals.size(), mesh.VertexCount());
  ASSERT_EQ(mesh.uvs.size(), mesh.VertexCount());
  for (std::size_t v = 0; v < mesh.VertexCount(); ++v) {
    EXPECT_NEAR(glm::length(mesh.normals[v]), 1.0f, 1e-5f);
    EXPECT_TRUE(mesh.uvs[v].x >= -1e-6f && mesh.uvs[v].x <= 1.0f + 1e-6f && mesh.uvs[v].y >= -1e-6f && mesh.uvs[v].y <= 1.0f + 1e-6f)
        << "uv " << mesh.uvs[v].x << ", " << mesh.uvs[v].y;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Primitives, ::testing::ValuesIn(kPrimitives),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(Primitives, PlaneIsOneSidedAndFacesUp) {
  const Mesh plane = MakePlane(2.0f, 4.0f, 3);
  EXPECT_EQ(plane.TriangleCount(), 18u);
  EXPECT_EQ(InwardFaceProblem(plane), "");
  // The open border must be reported, which also shows that the closed check can fail.
  EXPECT_NE(ClosedSurfaceProblem(plane), "");
  EXPECT_NEAR(SlotArea(plane, 0), 8.0, 1e-6);
}

TEST(Primitives, TessellationFollowsTheSegmentCounts) {
  // Rings of two triangles a step, and one a step where a ring closes on the axis.
  EXPECT_EQ(MakeCylinder(0.5f, 1.0f, 10, 4).TriangleCount(), 10u * 2u * 4u + 2u * 10u);
  // Four middle rings of 20 and two pole rings of 10 make 100.
  EXPECT_EQ(MakeSphere(0.5f, 10, 6).TriangleCount(), 10u * 2u * 6u - 2u * 10u);
  EXPECT_EQ(MakeBox().TriangleCount(), 12u);
}

}  // namespace
