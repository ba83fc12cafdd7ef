#include "platform/slicing/plane_cut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "platform/mesh/primitives.h"
#include "support/mesh_checks.h"

namespace {

using namespace Engine;
using namespace SliceChecks;

Mesh Bottle() {
  // Body, shoulder, a narrow neck and a lip: concave in profile.
  const Vector2 profile[] = {{0.4f, -1.0f}, {0.45f, -0.9f}, {0.45f, 0.2f}, {0.3f, 0.45f},
                             {0.12f, 0.6f}, {0.12f, 1.0f},  {0.15f, 1.05f}, {0.15f, 1.1f}};
  return MakeLathe(profile, {.segments = 20});
}

Mesh SteppedPost() {
  // A wide foot and a narrow post: the foot's top face is a ring at y = 0.
  const Vector2 profile[] = {{1.0f, -1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}};
  return MakeLathe(profile, {.segments = 16});
}

Mesh Tube() {
  // A thick-walled pipe: a closed profile, so any section across it is a ring.
  const Vector2 profile[] = {{0.3f, -1.0f}, {0.6f, -1.0f}, {0.6f, 1.0f}, {0.3f, 1.0f}};
  return MakeLathe(profile, {.segments = 24, .closed = true});
}

// The area of a regular n-gon of circumradius r.
double Polygon(int n, double r) { return 0.5 * n * r * r * std::sin(2.0 * std::numbers::pi / n); }

constexpr double Unknown = -1.0;  // the section is worked out from the mesh (convex meshes only)
constexpr double Missed = -2.0;   // the plane leaves the mesh whole

struct PlaneCase {
  const char* name;
  std::function<Mesh()> make;
  Plane plane;
  double section;  // the expected cap area, or Unknown, or Missed
};

void PrintTo(const PlaneCase& c, std::ostream* out) { *out << c.name; }

const PlaneCase kPlaneCases[] = {
    {"BoxThroughAVertex", [] { return MakeBox(); }, Plane::FromPointNormal({0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, -0.5f}), Unknown},
    {"BoxAlongTwoEdges", [] { return MakeBox(); }, Plane::FromPointNormal({0, 0, 0}, {1, -1, 0}), std::sqrt(2.0)},
    {"BoxHalfway", [] { return MakeBox({2, 1, 3}); }, Plane::FromPointNormal({0.2f, 0, 0}, {1, 0, 0}), 3.0},
    {"BoxContainingAFace", [] { return MakeBox(); }, Plane::FromPointNormal({0, 0.5f, 0}, {0, 1, 0}), Missed},
    {"BoxTouchingAnEdge", [] { return MakeBox(); }, Plane::FromPointNormal({0.5f, 0.5f, 0}, {1, 1, 0}), Missed},
    {"StepContainingARingFace", SteppedPost, Plane::FromPointNormal({0, 0, 0}, {0, 1, 0}), Polygon(16, 0.5)},
    {"StepContainingARingFaceFlipped", SteppedPost, Plane::FromPointNormal({0, 0, 0}, {0, -1, 0}), Polygon(16, 0.5)},
    {"CylinderAcross", [] { return MakeCylinder(0.5f, 2.0f, 24, 3); }, Plane::FromPointNormal({0, 0.1f, 0}, {0, 1, 0}), Polygon(24, 0.5)},
    {"CylinderThroughARing", [] { return MakeCylinder(0.5f, 2.0f, 24, 4); }, Plane::FromPointNormal({0, 0.5f, 0}, {0, 1, 0}), Polygon(24, 0.5)},
    {"CylinderSlantedThroughEnds", [] { return MakeCylinder(0.5f, 1.0f, 24, 2); }, Plane::FromPointNormal({0, 0, 0}, {1, 0.3f, 0.2f}), Unknown},
    {"CylinderLengthwise", [] { return MakeCylinder(0.5f, 2.0f, 24, 3); }, Plane::FromPointNormal({0.1f, 0, 0}, {1, 0, 0}), Unknown},
    {"SphereMissed", [] { return MakeSphere(); }, Plane::FromPointNormal({0, 2, 0}, {0, 1, 0}), Missed},
    {"SphereThroughThePoles", [] { return MakeSphere(); }, Plane::FromPointNormal({0, 0, 0}, {0, 0, 1}), Unknown},
    {"SphereNearTangentSliver", [] { return MakeSphere(0.5f, 24, 16); }, Plane::FromPointNormal({0, 0.499f, 0}, {0, 1, 0}), Unknown},
    {"SphereTangentWithinTolerance", [] { return MakeSphere(0.5f, 24, 16); }, Plane::FromPointNormal({0, 0.5f - 1e-7f, 0}, {0, 1, 0}), Missed},
    {"CapsuleSlanted", [] { return MakeCapsule(); }, Plane::FromPointNormal({0.1f, 0.6f, 0}, {0.3f, 1, -0.4f}), Unknown},
    {"CardAcross", [] { return MakeCard(); }, Plane::FromPointNormal({0.1f, 0, 0.2f}, {1, 0, 0.5f}), Unknown},
    {"CardThroughACorner", [] { return MakeCard(); }, Plane::FromPointNormal({0.28f, 0, 0.41f}, {1, 0, 1}), Unknown},
    {"BottleLengthwiseConcave", Bottle, Plane::FromPointNormal({0.05f, 0, 0}, {1, 0, 0}), Unknown},
    {"BottleThroughTheNeck", Bottle, Plane::FromPointNormal({0, 0.8f, 0}, {0.1f, 1, 0}), Unknown},
    {"TubeAcrossARingWithAHole", Tube, Plane::FromPointNormal({0, 0.2f, 0}, {0, 1, 0}), Polygon(24, 0.6) - Polygon(24, 0.3)},
    {"TubeLengthwiseTwoOutlines", Tube, Plane::FromPointNormal({0, 0, 0}, {1, 0, 0}), Unknown},
    // Through a corner of the inner rim: the hole of the section touches its outline at a point.
    {"TubeWithTheHoleTouchingTheOutline", Tube, Plane::FromPointNormal({0.3f, -1, 0}, {1, 1, 0}), Unknown},
    // Found by random planes through corners: a corner of the section within rounding of a
    // diagonal of its fill, and a hole touching the outline where the fill must pass the touch.
    {"TubeCornerOnADiagonal", Tube,
     Plane::FromPointNormal({0.259807616f, 1, -0.150000006f}, {0.351192236f, -0.557079971f, -0.117881715f}), Unknown},
    {"TubeTouchingHoleFilledPastTheTouch", Tube,
     Plane::FromPointNormal({0.289777756f, -1, 0.0776457191f}, {0.713104844f, 0.37959826f, 0.186581492f}), Unknown},
};

// The invariants every cut of a closed mesh keeps.
void ExpectSoundPieces(const Mesh& original, const Plane& plane, const Mesh& negative, const Mesh& positive,
                       double expectedSection, bool convex) {
  for (const Mesh* piece : {&negative, &positive}) {
    EXPECT_EQ(ClosedSurfaceProblem(*piece), "");
    EXPECT_EQ(InwardFaceProblem(*piece), "");
    EXPECT_GT(MeshVolume(*piece), 0.0);
    ASSERT_EQ(piece->capSubmesh, static_cast<int>(original.submeshes.size()));
  }
  const double volume = MeshVolume(original);
  EXPECT_NEAR(MeshVolume(negative) + MeshVolume(positive), volume, 1e-5 * std::max(1.0, volume));
  const double capNegative = SlotArea(negative, negative.capSubmesh);
  const double capPositive = SlotArea(positive, positive.capSubmesh);
  EXPECT_NEAR(capNegative, capPositive, 1e-5);
  double section = expectedSection;
  if (section == Unknown && convex) section = ConvexSectionArea(original, plane);
  if (section != Unknown) {
    EXPECT_NEAR(capNegative, section, 1e-4 * std::max(1.0, section));
  }
  // Each piece lies on its own side of the plane.
  const Plane unit = plane.Normalized();
  const float slack = 1e-4f;
  for (const Vector3& p : negative.positions) EXPECT_LE(unit.SignedDistance(p), slack);
  for (const Vector3& p : positive.positions) EXPECT_GE(unit.SignedDistance(p), -slack);
  // The cap faces out of each piece along the plane's normal.
  for (const Mesh* piece : {&negative, &positive}) {
    const auto& cap = piece->submeshes[static_cast<std::size_t>(piece->capSubmesh)];
    const float sign = piece == &negative ? 1.0f : -1.0f;
    for (const std::uint32_t v : cap) EXPECT_NEAR(glm::dot(piece->normals[v], unit.normal), sign, 1e-5);
  }
}

class PlaneCutCases : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneCutCases, GivesTwoClosedPiecesOrNotSliced) {
  const PlaneCase& c = GetParam();
  const Mesh mesh = c.make();
  ASSERT_EQ(ClosedSurfaceProblem(mesh), "") << "the primitive itself";
  CutWorkspace workspace;
  Mesh negative, positive;
  const bool sliced = CutMesh(mesh, c.plane, workspace, negative, positive);
  if (c.section == Missed) {
    EXPECT_FALSE(sliced);
    EXPECT_EQ(negative.TriangleCount() + positive.TriangleCount(), 0u);
    return;
  }
  ASSERT_TRUE(sliced);
  const bool convex = std::string(c.name).rfind("Bottle", 0) != 0 && std::string(c.name).rfind("Tube", 0) != 0 &&
                      std::string(c.name).rfind("Step", 0) != 0;
  ExpectSoundPieces(mesh, c.plane, negative, positive, c.section, convex);
}

INSTANTIATE_TEST_SUITE_P(Primitives, PlaneCutCases, ::testing::ValuesIn(kPlaneCases),
                         [](const auto& entry) { return std::string(entry.param.name); });

TEST(PlaneCut, UndefinedPlanesDoNotSlice) {
  const Mesh box = MakeBox();
  CutWorkspace workspace;
  Mesh negative, positive;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const Plane& plane : {Plane{{0, 0, 0}, 0}, Plane{{nan, 1, 0}, 0}, Plane{{0, 1, 0}, nan}, Plane{{inf, 0, 0}, 0}}) {
    EXPECT_FALSE(CutMesh(box, plane, workspace, negative, positive));
  }
}

TEST(PlaneCut, InterpolatesNormalsAndUvsOnNewVertices) {
  // One quad from x = -1 to 1 whose normals lean out to either side and whose u runs 0 to 1.
  Mesh quad;
  quad.submeshes.resize(1);
  const Vector3 left = glm::normalize(Vector3(-1, 1, 0)), right = glm::normalize(Vector3(1, 1, 0));
  quad.AddVertex({-1, 0, -1}, left, {0, 0});
  quad.AddVertex({1, 0, -1}, right, {1, 0});
  quad.AddVertex({1, 0, 1}, right, {1, 1});
  quad.AddVertex({-1, 0, 1}, left, {0, 1});
  quad.submeshes[0] = {0, 2, 1, 0, 3, 2};
  quad.RecalculateBounds();
  CutWorkspace workspace;
  Mesh negative, positive;
  CutStats stats;
  ASSERT_TRUE(CutMesh(quad, Plane::FromPointNormal({0.5f, 0, 0}, {1, 0, 0}), workspace, negative, positive, &stats));
  // An open sheet has no outline to fill.
  EXPECT_EQ(stats.outlines[0] + stats.outlines[1], 0u);
  EXPECT_TRUE(negative.submeshes[1].empty());
  int found = 0;
  for (std::size_t v = 0; v < negative.VertexCount(); ++v) {
    if (negative.positions[v].x != 0.5f) continue;
    ++found;
    EXPECT_NEAR(negative.uvs[v].x, 0.75f, 1e-6);
    EXPECT_NEAR(negative.uvs[v].y, (negative.positions[v].z + 1.0f) * 0.5f, 1e-6);
    const Vector3 expected = glm::normalize(glm::mix(left, right, 0.75f));
    EXPECT_NEAR(glm::distance(negative.normals[v], expected), 0.0f, 1e-6);
  }
  EXPECT_GE(found, 2);
}

TEST(PlaneCut, APieceCutAgainAddsToItsCapSlot) {
  const Mesh box = MakeBox();
  CutWorkspace workspace;
  Mesh negative, positive, quarter, rest;
  ASSERT_TRUE(CutMesh(box, Plane::FromPointNormal({0, 0, 0}, {1, 0, 0}), workspace, negative, positive));
  ASSERT_TRUE(CutMesh(negative, Plane::FromPointNormal({0, 0, 0}, {0, 1, 0}), workspace, quarter, rest));
  EXPECT_EQ(quarter.submeshes.size(), 2u);
  EXPECT_EQ(quarter.capSubmesh, 1);
  EXPECT_NEAR(SlotArea(quarter, 1), 0.5 + 0.5, 1e-6);  // the first cap's half and the new cap
  EXPECT_EQ(ClosedSurfaceProblem(quarter), "");
  EXPECT_NEAR(MeshVolume(quarter), 0.25, 1e-6);
}

TEST(PlaneCut, AnOpenMeshCutsWithoutCapsWhereOutlinesStayOpen) {
  // A cylinder with one end face removed: the cut leaves an open chain.
  Mesh open = MakeCylinder(0.5f, 2.0f, 12, 1);
  auto& indices = open.submeshes[0];
  std::vector<std::uint32_t> kept;
  for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
    const bool top = open.positions[indices[t]].y > 0.99f && open.positions[indices[t + 1]].y > 0.99f &&
                     open.positions[indices[t + 2]].y > 0.99f;
    if (!top) kept.insert(kept.end(), indices.begin() + static_cast<std::ptrdiff_t>(t), indices.begin() + static_cast<std::ptrdiff_t>(t) + 3);
  }
  indices = kept;
  CutWorkspace workspace;
  Mesh negative, positive;
  CutStats stats;
  ASSERT_TRUE(CutMesh(open, Plane::FromPointNormal({0, 0.8f, 0}, {1, 1, 0}), workspace, negative, positive, &stats));
  EXPECT_GT(stats.openChains[0], 0u);
  // A horizontal cut of the same tube still closes its outline.
  ASSERT_TRUE(CutMesh(open, Plane::FromPointNormal({0, 0, 0}, {0, 1, 0}), workspace, negative, positive, &stats));
  EXPECT_EQ(stats.outlines[0], 1u);
  EXPECT_EQ(ClosedSurfaceProblem(negative), "");
}

TEST(PlaneCut, SeededRandomPlanesKeepTheInvariants) {
  struct Shape {
    Mesh mesh;
    bool convex;
  };
  const Shape shapes[] = {
      {MakeBox({1.0f, 0.6f, 1.4f}), true}, {MakeCylinder(0.5f, 1.5f, 16, 3), true}, {MakeSphere(0.6f, 16, 10), true},
      {MakeCapsule(0.4f, 1.6f, 12, 4), true}, {MakeCard(), true},                    {Bottle(), false},
      {Tube(), false},
  };
  std::mt19937 random(20261224);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> axis(0, 2);
  CutWorkspace workspace;
  Mesh negative, positive;
  int sliced = 0;
  for (int i = 0; i < 3000; ++i) {
    const Shape& shape = shapes[static_cast<std::size_t>(i) % std::size(shapes)];
    const Bounds& bounds = shape.mesh.bounds;
    Vector3 point = bounds.Center() + bounds.Size() * 0.45f * Vector3(unit(random), unit(random), unit(random));
    Vector3 normal(unit(random), unit(random), unit(random));
    // Every third plane goes through a vertex along an axis or a diagonal, where vertices and
    // edges lie on the plane and outlines touch.
    if (i % 3 == 0) {
      point = shape.mesh.positions[random() % shape.mesh.positions.size()];
      normal = Vector3(0.0f);
      normal[axis(random)] = 1.0f;
      normal[axis(random)] += unit(random) < 0.0f ? 1.0f : 0.0f;
    }
    if (glm::length(normal) < 0.1f) normal = Axis::Up;
    const Plane plane = Plane::FromPointNormal(point, normal);
    SCOPED_TRACE("case " + std::to_string(i) + " on " + shape.mesh.name);
    if (!CutMesh(shape.mesh, plane, workspace, negative, positive)) continue;
    ++sliced;
    ExpectSoundPieces(shape.mesh, plane, negative, positive, Unknown, shape.convex);
    if (HasFailure()) break;
  }
  EXPECT_GT(sliced, 2500);
}

}  // namespace
