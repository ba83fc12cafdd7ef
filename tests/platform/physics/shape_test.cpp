// Shapes as the world sees them: hulls from point clouds, scale, compound children on their own
// layers, and copies of bodies made the way templates and cut pieces are.
#include <cmath>

#include <gtest/gtest.h>

#include "contact_recorder.h"
#include "physics_fixture.h"
#include "platform/core/copy.h"
#include "platform/core/transform.h"

namespace {

using namespace Engine;
using TestSupport::ContactRecorder;
using TestSupport::PhysicsTest;

// Adds nothing to PhysicsTest but a suite name. Tests that need contact events keep their own
// local list of lines.
class Shapes : public PhysicsTest {};

TEST_F(Shapes, AHullOfManyPointsRestsLikeTheirConvexShape) {
  Floor();
  // A unit cube's corners and a few hundred points inside and on its faces.
  std::vector<Vector3> points;
  // The three low bits of i choose the sign on x, y and z, so 0 to 7 give the eight corners. For
  // example i = 5 has bits 1 and 4 set and gives (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i) points.emplace_back(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
  for (int i = 0; i < 300; ++i) {
    const float t = static_cast<float>(i);
    // Each coordinate stays within -0.5 to 0.5, so these points add nothing to the hull and the
    // piece must behave as a plain unit cube.
    points.emplace_back(0.5f * std::sin(t * 1.3f), 0.5f * std::cos(t * 0.7f), std::fmod(t * 0.37f, 1.0f) - 0.5f);
  }
  SceneObject& piece = Object("Piece", Vector3(0.0f, 2.0f, 0.0f));
  piece.AddComponent<ConvexHullCollider>().SetPoints(points);
  Body(piece);
  Frames(120);
  // Half the cube's height, so it lies flat on the floor whose top is at y = 0.
  EXPECT_NEAR(piece.GetTransform().Position().y, 0.5f, 0.03f);
  // Shot at the height of the resting centre; the face at x = 0.5 is 2.5 away from x = 3.
  const auto hit = Physics::Raycast(Vector3(3.0f, 0.5f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 2.5f, 0.03f);
}

// A hull prepared ahead (as a cut's worker does) stands in for working it out only while the
// collider's points and world scale are still those it was prepared from.
TEST_F(Shapes, AHullPreparedAheadIsUsedOnlyForItsOwnPointsAndScale) {
  const auto cube = [](float half) {
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i) corners.emplace_back(i & 1 ? half : -half, i & 2 ? half : -half, i & 4 ? half : -half);
    return corners;
  };
  // Describes what the prepared hull is made from. The collider itself has the same points in each
  // case, a cube of half size 0.5 at scale 1.
  struct Case {
    const char* name;
    float preparedHalf;
    float preparedScale;
  };
  const Case cases[] = {
      {"its own points and scale", 0.5f, 1.0f},
      {"other points", 1.0f, 1.0f},
      {"another scale", 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& piece = Object(c.name);
    auto& hull = piece.AddComponent<ConvexHullCollider>();
    hull.SetPoints(cube(0.5f));
    // In the last two cases the prepared hull has half size 1, either from its points or from 0.5
    // x 2. If it were used, the ray would stop at 2.0 instead of 2.5.
    hull.prepared = PrepareHull(cube(c.preparedHalf), Vector3(c.preparedScale));
    // Makes sure the preparation itself succeeded, so that a mismatch is the one reason left for
    // not using it.
    ASSERT_EQ(hull.prepared.problem, nullptr);
    const auto hit = Physics::Raycast(Vector3(3.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f));
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, 2.5f, 0.03f);
    // The pieces all stand at the origin, so each must be gone before the next ray is shot.
    Destroy(piece);
    Frames(1);
  }
}

// The parent's scale acts on the child's position, the collider's centre and its size alike. No
// frame runs, so a changed scale must reach the next ray without a step.
TEST_F(Shapes, CollidersScaleWithTheirObject) {
  SceneObject& parent = Object("Parent");
  parent.GetTransform().SetLocalScale(Vector3(2.0f));
  SceneObject& wall = parent.CreateChild("Wall");
  wall.GetTransform().SetLocalPosition(Vector3(2.0f, 0.0f, 0.0f));
  Box(wall, Vector3(1.0f, 1.0f, 1.0f)).center = Vector3(0.5f, 0.0f, 0.0f);
  // World: centre at x = 2 × (2 + 0.5) = 5, half size 1.
  const auto hit = Physics::Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 4.0f, 1e-3f);
  // Back at scale 1 the centre is at x = 2 + 0.5 = 2.5 with half size 0.5, which puts the near
  // face at 2.
  parent.GetTransform().SetLocalScale(Vector3(1.0f));
  const auto smaller = Physics::Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f));
  ASSERT_TRUE(smaller.has_value());
  EXPECT_NEAR(smaller->distance, 2.0f, 1e-3f);
}

// Both boxes hang on one body but are judged by their own layers. The ghost leads by 2 units and
// must pass the gate, and the bumper must still be stopped by it.
TEST_F(Shapes, ACompoundChildOnAnIgnoredLayerPassesThroughWhileItsSiblingsCollide) {
  Physics::IgnoreLayerCollision(6, 7);
  std::vector<std::string> lines;
  SceneObject& gate = Object("Gate", Vector3(0.0f, 0.0f, 3.0f));
  gate.SetLayer(7);
  Box(gate, Vector3(4.0f, 4.0f, 0.5f));
  gate.AddComponent<ContactRecorder>(lines);
  SceneObject& cart = Object("Cart");
  // The body is made before its child colliders, which join it as they are added.
  Rigidbody& body = Body(cart, false, false);
  SceneObject& ghost = cart.CreateChild("Ghost");
  ghost.SetLayer(6);
  ghost.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, 1.0f));
  Box(ghost, Vector3(0.5f));
  SceneObject& bumper = cart.CreateChild("Bumper");
  bumper.GetTransform().SetLocalPosition(Vector3(0.0f, 0.0f, -1.0f));
  Box(bumper, Vector3(0.5f));
  Frames(1);
  body.SetVelocity(Vector3(0.0f, 0.0f, 4.0f));
  // At 4 units a second this allows 6 units of travel. The bumper meets the gate's near face at z
  // = 2.75 after 3.5 of them, leaving its centre near 2.5 and the ghost's near 4.5.
  Frames(90);
  // The ghost at the front went through the gate; the bumper behind it stopped the cart.
  EXPECT_GT(ghost.GetTransform().Position().z, 3.3f);
  EXPECT_LT(bumper.GetTransform().Position().z, 2.8f);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Gate.CollisionEnter:Bumper");
  for (const std::string& line : lines) EXPECT_EQ(line.find("Ghost"), std::string::npos) << line;
}

// The copy takes over mass and the kinematic flag, and after that the two go separate ways: making
// the copy dynamic lets it fall while the original stays at y = 1.
TEST_F(Shapes, ACopiedBodyTreeIsABodyOfItsOwn) {
  Floor();
  SceneObject& original = Object("Card", Vector3(0.0f, 1.0f, 0.0f));
  Box(original, Vector3(0.6f, 0.05f, 0.9f));
  Rigidbody& body = Body(original, true);
  body.mass = 0.3f;
  Frames(1);
  std::unique_ptr<SceneObject> copy = CopyTree(original);
  // Placed before it joins the scene, and 3 units aside so that it falls clear of the original.
  copy->GetTransform().SetPosition(Vector3(3.0f, 2.0f, 0.0f));
  // The unique_ptr is given up here; from now on the scene owns the tree, and `copy` must not be
  // used again.
  SceneObject& piece = scene.AdoptRoot(std::move(copy));
  Rigidbody& pieceBody = *piece.GetComponent<Rigidbody>();
  EXPECT_FLOAT_EQ(pieceBody.Mass(), 0.3f);
  EXPECT_TRUE(pieceBody.IsKinematic());
  pieceBody.SetIsKinematic(false);
  Frames(90);
  // The card is 0.05 thick, so lying flat its centre is 0.025 above the floor.
  EXPECT_NEAR(piece.GetTransform().Position().y, 0.025f, 0.02f);
  EXPECT_FLOAT_EQ(original.GetTransform().Position().y, 1.0f);
}

// The target starts out different in what is checked: dynamic, with gravity, around a solid unit
// box. No frame runs, so the copied values are read back before a step could change them.
TEST_F(Shapes, CopySettingsTakesOverABodysAndAShapesAuthoredValues) {
  SceneObject& a = Object("A");
  Rigidbody& from = Body(a, true, false);
  from.mass = 4.0f;
  from.drag = 0.5f;
  from.SetConstraints(RigidbodyConstraints::FreezeRotationY);
  from.SetVelocity(Vector3(1.0f, 2.0f, 3.0f));
  BoxCollider& fromBox = Box(a, Vector3(1.0f, 2.0f, 3.0f), true);
  fromBox.center = Vector3(0.0f, 1.0f, 0.0f);
  SceneObject& b = Object("B", Vector3(5.0f, 0.0f, 0.0f));
  Rigidbody& to = Body(b);
  BoxCollider& toBox = Box(b);
  to.CopySettingsFrom(from, true);
  toBox.CopySettingsFrom(fromBox);
  EXPECT_FLOAT_EQ(to.Mass(), 4.0f);
  EXPECT_FLOAT_EQ(to.drag, 0.5f);
  EXPECT_TRUE(to.IsKinematic());
  EXPECT_FALSE(to.UseGravity());
  EXPECT_EQ(to.Constraints(), RigidbodyConstraints::FreezeRotationY);
  EXPECT_EQ(to.Velocity(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(toBox.Size(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_TRUE(toBox.IsTrigger());
  EXPECT_EQ(toBox.Center(), Vector3(0.0f, 1.0f, 0.0f));
}

TEST_F(Shapes, BodiesAndCollidersChangedAtRunTimeTakeEffectByTheNextStep) {
  std::vector<std::string> lines;
  SceneObject& floor = Floor();
  floor.AddComponent<ContactRecorder>(lines);
  SceneObject& crate = Object("Crate", Vector3(0.0f, 3.0f, 0.0f));
  // A collider without a Rigidbody counts as static, so the crate hangs at y = 3 until the body is
  // added below.
  Box(crate);
  Frames(10);
  EXPECT_FLOAT_EQ(crate.GetTransform().Position().y, 3.0f);  // static until it has a body

  Rigidbody& body = Body(crate);
  Frames(90);
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);

  body.SetEnabled(false);  // static again, where it is
  crate.GetTransform().SetPosition(Vector3(0.0f, 3.0f, 0.0f));
  Frames(10);
  EXPECT_FLOAT_EQ(crate.GetTransform().Position().y, 3.0f);

  body.SetEnabled(true);
  // The crate's body is back and the floor has stopped being solid, both without rebuilding either
  // object.
  floor.GetComponent<BoxCollider>()->SetTrigger(true);  // the crate now falls through, entering it
  // Removes the collision lines from the first landing, so the first line checked below belongs to
  // the fall through the trigger.
  lines.clear();
  Frames(90);
  EXPECT_LT(crate.GetTransform().Position().y, -1.0f);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "Floor.TriggerEnter:Crate");
}

// MoveRotation sets a goal for the next step: the door has not turned right after the call and is
// at 30 degrees one frame later.
TEST_F(Shapes, AKinematicBodyTurnsByMoveRotation) {
  SceneObject& door = Object("Door");
  Box(door, Vector3(2.0f, 3.0f, 0.2f));
  Rigidbody& body = Body(door, true);
  Frames(1);
  body.MoveRotation(FromEuler(Vector3(0.0f, 30.0f, 0.0f)));
  EXPECT_LT(AngleBetween(door.GetTransform().Rotation(), IdentityRotation()), 1e-3f);  // during the next step
  Frames(1);
  EXPECT_NEAR(door.GetTransform().EulerAngles().y, 30.0f, 1e-3f);
  // The turn is made within a single step, so the body reports 30 degrees per step, about 31.4
  // radians a second at 60 steps a second.
  EXPECT_NEAR(body.AngularVelocity().y, glm::radians(30.0f) / Step, 0.05f);
}

// A cut piece of a fine part has far more corners than a hull keeps: the prepared hull still
// spans the whole cloud, and a cloud within the limit keeps every point.
TEST(PreparedHulls, ADenseCloudIsReducedToAHullThatStillSpansIt) {
  std::vector<Vector3> sphere;
  // Spreads 1000 points over a unit sphere: y runs evenly from 0.999 down to -0.999, r is the
  // circle's radius at that height, and a fixed turn from point to point scatters them around it.
  for (int i = 0; i < 1000; ++i) {
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 1000.0f;
    const float r = std::sqrt(1.0f - y * y);
    const float a = 2.39996323f * static_cast<float>(i);
    sphere.push_back({r * std::cos(a), y, r * std::sin(a)});
  }
  // The vertices come back with the scale applied, so the sphere has radius 2 and the bounds below
  // ask for at least 1.9 both ways on each axis.
  const PreparedHull dense = PrepareHull(sphere, Vector3(2.0f));
  ASSERT_EQ(dense.problem, nullptr);
  EXPECT_LE(dense.vertices.size(), ConvexHullCollider::MaxHullPoints);
  // Starting from zero is right because the cloud surrounds the origin, so each axis has vertices
  // on both sides.
  Vector3 low(0.0f), high(0.0f);
  for (const Vector3& v : dense.vertices) {
    low = glm::min(low, v);
    high = glm::max(high, v);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_GT(high[axis], 1.9f) << axis;
    EXPECT_LT(low[axis], -1.9f) << axis;
  }
  // Eight corners are few enough to be kept as they are; dropping one would change the box.
  const std::vector<Vector3> box = {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}, {1, 1, -1},
                                    {-1, -1, 1},  {1, -1, 1},  {-1, 1, 1},  {1, 1, 1}};
  EXPECT_EQ(PrepareHull(box, Vector3(1.0f)).vertices.size(), box.size());
}

}  // namespace
