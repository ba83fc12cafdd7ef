// Fixed joints: holding a body to another or to the world, and letting go when destroyed.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/transform.h"
#include "platform/physics/fixed_joint.h"

namespace {

using namespace Engine;
using TestSupport::PhysicsTest;

class Joints : public PhysicsTest {};

TEST_F(Joints, AJointToTheWorldHoldsABodyAgainstGravityUntilItIsDestroyed) {
  SceneObject& piece = Object("Piece", Vector3(0.0f, 5.0f, 0.0f));
  Box(piece);
  Body(piece);
  // With no connected body set, the joint holds the piece to the world.
  auto& joint = piece.AddComponent<FixedJoint>();
  Frames(60);
  EXPECT_TRUE(joint.IsActive());
  EXPECT_NEAR(piece.GetTransform().Position().y, 5.0f, 0.01f);
  // Only the joint is destroyed. The piece keeps its body, so gravity takes over again.
  Destroy(joint);
  Frames(30);
  EXPECT_LT(piece.GetTransform().Position().y, 4.0f);
}

TEST_F(Joints, AJointToABodyKeepsTheirRelativePose) {
  SceneObject& base = Object("Base", Vector3(0.0f, 0.0f, 0.0f));
  Box(base);
  Rigidbody& baseBody = Body(base, true);
  SceneObject& part = Object("Part", Vector3(0.0f, 1.0f, 0.0f));
  Box(part);
  Body(part);
  part.AddComponent<FixedJoint>().SetConnectedBody(&baseBody);
  Frames(2);
  for (int i = 0; i < 60; ++i) {
    // The base is kinematic and goes where it is told, up to x = 0.02 * 59 = 1.18. The part has to
    // be pulled along by the joint, so its offset stays near (0, 1, 0).
    baseBody.MovePosition(Vector3(0.02f * static_cast<float>(i), 0.0f, 0.0f));
    Frames(1);
  }
  const Vector3 offset = part.GetTransform().Position() - base.GetTransform().Position();
  EXPECT_NEAR(offset.x, 0.0f, 0.05f);
  EXPECT_NEAR(offset.y, 1.0f, 0.05f);
}

TEST_F(Joints, AJointWhoseConnectedBodyIsGoneHoldsNothing) {
  SceneObject& base = Object("Base", Vector3(0.0f, 3.0f, 0.0f));
  Box(base);
  Rigidbody& baseBody = Body(base, true);
  SceneObject& part = Object("Part", Vector3(0.0f, 4.0f, 0.0f));
  Box(part);
  Body(part);
  auto& joint = part.AddComponent<FixedJoint>();
  joint.SetConnectedBody(&baseBody);
  Frames(10);
  // Shows the joint was working first, so that the later false means it let go.
  EXPECT_TRUE(joint.IsActive());
  Destroy(base);
  Frames(30);
  EXPECT_FALSE(joint.IsActive());
  // A joint without a connected body holds to the world, so losing the body must not be treated as
  // never having had one: the part would then hang at y = 4.
  EXPECT_LT(part.GetTransform().Position().y, 3.5f);
}

}  // namespace
