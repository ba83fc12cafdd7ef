/*
 * Checks the engine's rotation helpers on their own, then transforms placed in a live scene. The
 * rotation tests pin the conventions for angles in degrees, the order of the three turns and the
 * round trip through quaternions. The scene tests build small parent chains, change one end and
 * read the result at the other, covering composed poses, reparenting, child lookup and change
 * stamps. A change to the turn order or to how parents compose shows up here as a wrong axis or a
 * wrong position.
 */
#include <functional>

#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

// Compares component by component, so a failure names the axis that is off. The tolerance is
// absolute: the default suits unit vectors and small positions, and angles in degrees are given a
// wider one.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The last three rows tell the order apart. For (90, 90, 0) the x turn takes up to forward and the
// y turn takes forward to right; with y first, up would stay up and end as forward. For (90, 0,
// 90) z takes right to up and x takes up to forward; with x first the result would be up.
TEST(Rotations, EulerAnglesApplyZThenXThenY) {
  struct Case {
    Vector3 euler;
    Vector3 input;
    Vector3 expected;
  };
  const Case cases[] = {
      {{0, 90, 0}, Axis::Forward, Axis::Right},    // turning right about y
      {{90, 0, 0}, Axis::Forward, -Axis::Up},      // pitching forward looks down
      {{0, 0, 90}, Axis::Right, Axis::Up},         // rolling about z
      {{90, 90, 0}, Axis::Up, Axis::Right},        // x first, then y
      {{0, 90, 90}, Axis::Right, Axis::Up},        // z first: roll then turn
      {{90, 0, 90}, Axis::Right, Axis::Forward},   // z then x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(FromEuler(c.euler) * c.input, c.expected);
  }
}

TEST(Rotations, EulerRoundTrip) {
  // The angles all lie from 0 up to 360 and each x is within 90 degrees of level, so one triple
  // stands for each rotation and ToEuler has to give back the same numbers. Returning -10 for 350
  // would be the same rotation but would fail the second check.
  const Vector3 cases[] = {{10, 20, 30}, {350, 5, 270}, {0, 180, 0}, {45, 300, 15}, {80, 10, 0}};
  for (const Vector3& euler : cases) {
    const Quaternion q = FromEuler(euler);
    // The rotations are compared first, apart from the numbers, so a failure shows whether the
    // turn itself is wrong or just its spelling in angles.
    EXPECT_LT(AngleBetween(FromEuler(ToEuler(q)), q), 1e-2f);
    ExpectNear(ToEuler(q), euler, 1e-2f);
  }
  // Straight down: y and z are the same turn; the rotation must still round-trip.
  const Quaternion down = FromEuler({90, 30, 20});
  // At x = 90 a z turn acts as a y turn the other way, so (90, 30, 20) is the same rotation as
  // (90, 10, 0). ToEuler may pick either, which is why the angles are not compared here.
  EXPECT_LT(AngleBetween(FromEuler(ToEuler(down)), down), 1e-2f);
}

TEST(Rotations, LookRotationMapsForwardAndKeepsUp) {
  // The direction is not of unit length, yet the result has to be a pure rotation. It is also
  // level, so up must come through unchanged; a tilted direction would tilt up with it.
  const Quaternion q = LookRotation({1, 0, 1});
  ExpectNear(q * Axis::Forward, glm::normalize(Vector3(1, 0, 1)));
  ExpectNear(q * Axis::Up, Axis::Up);
  ExpectNear(LookRotation(Axis::Up) * Axis::Forward, Axis::Up);  // degenerate up still works
}

class Transforms : public RuntimeTest {};

TEST_F(Transforms, WorldPoseComposesThroughParents) {
  SceneObject& parent = scene.CreateObject("Parent");
  SceneObject& child = parent.CreateChild("Child");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  parent.GetTransform().SetLocalEulerAngles({0, 90, 0});
  parent.GetTransform().SetLocalScale(Vector3(2.0f));
  child.GetTransform().SetLocalPosition({0, 0, 1});
  // The child's (0, 0, 1) is scaled by 2 to (0, 0, 2), turned 90 degrees about y to (2, 0, 0),
  // then moved by the parent's position to (12, 0, 0). Another order of these steps gives another
  // point.
  ExpectNear(child.GetTransform().Position(), {12, 0, 0});
  ExpectNear(child.GetTransform().Forward(), Axis::Right);
  child.GetTransform().SetPosition({10, 4, 0});
  // Setting a world position runs the steps backwards: (10, 4, 0) less the parent's position is
  // (0, 4, 0), the y turn leaves it alone, and halving gives (0, 2, 0).
  ExpectNear(child.GetTransform().LocalPosition(), {0, 2, 0});
  ExpectNear(parent.GetTransform().InverseTransformPoint(parent.GetTransform().TransformPoint({1, 2, 3})), {1, 2, 3});
}

TEST_F(Transforms, ReparentingKeepsWorldPoseOrLocalPose) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = scene.CreateObject("B");
  a.GetTransform().SetLocalPosition({0, 0, 5});
  b.GetTransform().SetLocalPosition({3, 0, 0});
  b.GetTransform().SetLocalEulerAngles({0, 0, 45});
  SceneObject& item = scene.CreateObject("Item");
  item.GetTransform().SetLocalPosition({1, 1, 1});

  // With true the world pose is kept and the local one is worked out anew: z becomes 1 - 5 = -4
  // under a parent at z = 5.
  item.SetParent(&a, true);
  ExpectNear(item.GetTransform().Position(), {1, 1, 1});
  ExpectNear(item.GetTransform().LocalPosition(), {1, 1, -4});

  // With false the local numbers are carried over as they are, so the item jumps in the world to
  // wherever they land under the new parent. The old parent must also drop it from its children.
  item.GetTransform().SetParent(&b.GetTransform(), false);
  ExpectNear(item.GetTransform().LocalPosition(), {1, 1, -4});
  EXPECT_EQ(item.GetTransform().Parent(), &b.GetTransform());
  EXPECT_EQ(a.ChildCount(), 0u);

  item.SetParent(nullptr, true);
  // An object that loses its parent joins the scene's roots at the end, behind those already
  // there.
  EXPECT_EQ(scene.RootObjects().back().get(), &item);
  EXPECT_EQ(item.Parent(), nullptr);
}

TEST_F(Transforms, ChildrenKeepOrderAndCanBeFoundByPath) {
  SceneObject& root = scene.CreateObject("Root");
  root.CreateChild("First");
  root.CreateChild("Second").CreateChild("Leaf");
  EXPECT_EQ(root.GetTransform().GetChild(1).GetSceneObject().Name(), "Second");
  // Paths are relative to the transform asked, with a slash between names, and a missing step
  // gives null.
  ASSERT_NE(root.GetTransform().Find("Second/Leaf"), nullptr);
  EXPECT_EQ(root.GetTransform().Find("Second/Missing"), nullptr);
  LogCapture capture;
  // Child(1).Child(0) is Leaf, the root's own grandchild. The refusal leaves the parent as it was
  // and logs one line.
  root.SetParent(&root.Child(1).Child(0));  // a cycle is refused
  EXPECT_EQ(root.Parent(), nullptr);
  EXPECT_EQ(capture.Lines().size(), 1u);
}

}  // namespace

namespace {

// What a module mirroring transforms (physics) relies on: every way of moving a transform, its
// parent or an ancestor shows since the last look, and reading one does not.
TEST_F(Transforms, ChangeStampsShowWhatMovedSinceTheLastLook) {
  // Card sits two levels down, so a change can come from itself, its parent or its grandparent.
  // Other stands apart as the control that must not show changes made elsewhere.
  SceneObject& table = scene.CreateObject("Table");
  SceneObject& hand = table.CreateChild("Hand");
  SceneObject& card = hand.CreateChild("Card");
  SceneObject& other = scene.CreateObject("Other");
  Transform& t = card.GetTransform();
  // The rows build on one another and must stay in order. The row that goes back to the old parent
  // needs the card under Other from the row before, and the last two need it under Hand again, or
  // moving Hand and Table would not reach it.
  const struct {
    const char* what;
    std::function<void()> change;
    bool local;  // the card's own pose or parent changed, not only an ancestor's
  } cases[] = {
      {"local position", [&] { t.SetLocalPosition({1, 2, 3}); }, true},
      {"local rotation", [&] { t.SetLocalRotation(FromEuler({0, 30, 0})); }, true},
      {"local euler angles", [&] { t.SetLocalEulerAngles({10, 0, 0}); }, true},
      {"local scale", [&] { t.SetLocalScale({2, 2, 2}); }, true},
      {"world position", [&] { t.SetPosition({0, 1, 0}); }, true},
      {"world rotation", [&] { t.SetRotation(FromEuler({0, 0, 45})); }, true},
      {"translate", [&] { t.Translate({1, 0, 0}); }, true},
      {"rotate", [&] { t.Rotate({0, 15, 0}); }, true},
      {"look at", [&] { t.LookAt({5, 0, 5}); }, true},
      {"copied pose", [&] { t.CopyLocalPoseFrom(other.GetTransform()); }, true},
      {"new parent keeping the local pose", [&] { card.SetParent(&other, false); }, true},
      {"old parent keeping the world pose", [&] { card.SetParent(&hand, true); }, true},
      {"parent moved", [&] { hand.GetTransform().SetLocalPosition({0, 0, 9}); }, false},
      {"grandparent scaled", [&] { table.GetTransform().SetLocalScale({3, 3, 3}); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The stamp is taken before the change, and a transform counts as changed just when something
    // happened after it. That is why the same question is false on the next line and true once the
    // change has run.
    const Transform::ChangeStamp looked = Transform::LatestStamp();
    EXPECT_FALSE(t.ChangedSince(looked));
    c.change();
    EXPECT_TRUE(t.ChangedSince(looked));
    EXPECT_EQ(t.LocalChangedSince(looked), c.local);
    EXPECT_FALSE(other.GetTransform().ChangedSince(looked)) << "only what moved";
  }

  const Transform::ChangeStamp looked = Transform::LatestStamp();
  (void)t.Position();
  (void)t.LocalToWorldMatrix();
  (void)t.EulerAngles();
  EXPECT_FALSE(t.ChangedSince(looked)) << "reading is not a change";
  EXPECT_TRUE(scene.CreateObject("New").GetTransform().ChangedSince(looked)) << "a new transform counts as moved";
}

}  // namespace
