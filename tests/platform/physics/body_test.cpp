// Rigid bodies: the force modes, torque axes, constraints, how bodies and transforms follow
// each other, and what happens to values that are not finite.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/physics/body_tweens.h"
#include "platform/tween/tween_manager.h"

namespace {

using namespace Engine;
using TestSupport::PhysicsTest;

class Bodies : public PhysicsTest {};

struct ForceCase {
  const char* name;
  ForceMode mode;
  bool torque;
  float expected;  // the velocity change along x after one step, for 10 along x on a body of mass 2
};

// Each case gets a fresh box, one frame to build it, one push and one step, so the velocity read
// afterwards comes from that push alone.
TEST_F(Bodies, ForceModesChangeVelocityByTheirRule) {
  // A 1 × 1 × 1 box of mass 2 has the inertia m (1 + 1) / 12 = 1/3 about each axis.
  const float inertia = 2.0f * 2.0f / 12.0f;
  // Force and Impulse divide by the mass or inertia, the other two modes do not; Force and
  // Acceleration also scale by the step. An impulse of 10 gives 10 / 2 = 5, and as a torque 10 /
  // (1/3) = 30.
  const ForceCase cases[] = {
      {"force", ForceMode::Force, false, 10.0f * Step / 2.0f},
      {"acceleration", ForceMode::Acceleration, false, 10.0f * Step},
      {"impulse", ForceMode::Impulse, false, 10.0f / 2.0f},
      {"velocity change", ForceMode::VelocityChange, false, 10.0f},
      {"torque force", ForceMode::Force, true, 10.0f * Step / inertia},
      {"torque acceleration", ForceMode::Acceleration, true, 10.0f * Step},
      {"torque impulse", ForceMode::Impulse, true, 10.0f / inertia},
      {"torque velocity change", ForceMode::VelocityChange, true, 10.0f},
  };
  for (const ForceCase& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& body = FloatingBox(c.name, Vector3(0.0f, 0.0f, 0.0f), 2.0f);
    Frames(1);  // the body is built
    if (c.torque) body.AddTorque(Vector3(10.0f, 0.0f, 0.0f), c.mode);
    else body.AddForce(Vector3(10.0f, 0.0f, 0.0f), c.mode);
    Frames(1);
    const Vector3 velocity = c.torque ? body.AngularVelocity() : body.Velocity();
    // Relative for large results and absolute below 1: the expected 30 may be off by 0.03, small
    // values by 0.001.
    EXPECT_NEAR(velocity.x, c.expected, 1e-3f * std::max(1.0f, c.expected));
    EXPECT_NEAR(velocity.y, 0.0f, 1e-5f);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-5f);
    // The next case puts its box at the origin too, so this one has to go first or the two would
    // overlap and push each other.
    Destroy(body.GetSceneObject());
    Frames(1);
  }
}

// No frame runs between the impulse and the first check: 4 / 2 = 2 must be readable straight away.
// The force of 100 leaves that reading alone until the step adds 100 * Step / 2.
TEST_F(Bodies, ImpulsesShowInTheVelocityAtOnceAndForcesAfterTheStep) {
  Rigidbody& body = FloatingBox("Box", Vector3(0.0f), 2.0f);
  Frames(1);
  body.AddForce(Vector3(0.0f, 4.0f, 0.0f), ForceMode::Impulse);
  EXPECT_FLOAT_EQ(body.Velocity().y, 2.0f);
  body.AddForce(Vector3(0.0f, 100.0f, 0.0f));
  EXPECT_FLOAT_EQ(body.Velocity().y, 2.0f);
  Frames(1);
  EXPECT_NEAR(body.Velocity().y, 2.0f + 100.0f * Step / 2.0f, 1e-4f);
}

TEST_F(Bodies, RelativeTorqueTurnsAboutTheBodysOwnAxes) {
  // Turned 90 degrees about z, the body's own y axis points along world -x, its x along world +y.
  struct Case {
    const char* name;
    Vector3 local;
    Vector3 world;
  } cases[] = {
      {"own y", {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
      {"own x", {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {"own z", {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody& body = FloatingBox(c.name, Vector3(0.0f));
    // Set before the first frame, so the body is already turned when the torque arrives.
    body.GetTransform().SetEulerAngles(Vector3(0.0f, 0.0f, 90.0f));
    Frames(1);
    body.AddRelativeTorque(c.local, ForceMode::VelocityChange);
    // Read without another frame, since a velocity change takes effect at once.
    const Vector3 spin = body.AngularVelocity();
    EXPECT_NEAR(spin.x, c.world.x, 1e-5f);
    EXPECT_NEAR(spin.y, c.world.y, 1e-5f);
    EXPECT_NEAR(spin.z, c.world.z, 1e-5f);
    Destroy(body.GetSceneObject());
    Frames(1);
  }
}

// Pins the sign convention between physics and Euler angles: 1 radian a second about up for ten
// steps must give a yaw of +10 * Step radians, compared here in degrees.
TEST_F(Bodies, PositiveTorqueAboutUpRaisesTheYawAngle) {
  Rigidbody& body = FloatingBox("Spinner", Vector3(0.0f));
  Frames(1);
  body.AddTorque(Vector3(0.0f, 1.0f, 0.0f), ForceMode::VelocityChange);
  Frames(10);
  const float yaw = body.GetTransform().EulerAngles().y;
  EXPECT_NEAR(yaw, glm::degrees(10.0f * Step), 0.05f);
}

TEST_F(Bodies, ConstraintsFreezeAxesAndClearAllAtOnce) {
  Rigidbody& body = FloatingBox("Box", Vector3(0.0f));
  body.SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  Frames(1);
  // Pushes and turns on all three axes, so the free x and z show that the freeze on y is selective
  // and not a body that ignores every push.
  body.AddForce(Vector3(1.0f, 1.0f, 1.0f), ForceMode::VelocityChange);
  body.AddTorque(Vector3(1.0f, 1.0f, 1.0f), ForceMode::VelocityChange);
  Frames(10);
  EXPECT_NEAR(body.Position().y, 0.0f, 1e-6f);
  EXPECT_GT(body.Position().x, 0.1f);
  EXPECT_GT(body.Position().z, 0.1f);
  EXPECT_LT(AngleBetween(body.Rotation(), IdentityRotation()), 1e-3f);

  body.ClearConstraints();
  EXPECT_EQ(body.Constraints(), RigidbodyConstraints::None);
  body.AddForce(Vector3(0.0f, 1.0f, 0.0f), ForceMode::VelocityChange);
  Frames(10);
  EXPECT_GT(body.Position().y, 0.1f);
}

TEST_F(Bodies, GravityPullsOnlyBodiesThatUseIt) {
  SceneObject& falling = Object("Falling", Vector3(0.0f, 10.0f, 0.0f));
  Box(falling);
  Rigidbody& withGravity = Body(falling);
  Rigidbody& without = FloatingBox("Floating", Vector3(5.0f, 10.0f, 0.0f));
  Frames(30);
  // Thirty steps each add -9.81 * Step, and the fall is still free of contacts, so the speed is a
  // plain sum.
  EXPECT_NEAR(withGravity.Velocity().y, -9.81f * 30.0f * Step, 1e-3f);
  EXPECT_LT(withGravity.Position().y, 9.0f);
  EXPECT_FLOAT_EQ(without.Position().y, 10.0f);
}

TEST_F(Bodies, DynamicBodiesRestOnStaticCollidersAndWriteTheirPoseBack) {
  Floor();
  SceneObject& box = Object("Box", Vector3(0.0f, 2.0f, 0.0f));
  Box(box);
  Rigidbody& body = Body(box);
  Frames(120);
  // Half the height of the unit box above a floor whose top is at y = 0. It is read from the
  // transform, which shows that the simulated pose was written back.
  EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_NEAR(body.Velocity().y, 0.0f, 0.05f);
}

TEST_F(Bodies, APoseSetOnTheTransformMovesTheBody) {
  Rigidbody& body = FloatingBox("Box", Vector3(0.0f));
  Frames(1);
  body.SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  Frames(1);
  // The frame before had already moved the body to x = Step. This pose overwrites that, so the
  // final x is one Step and not two.
  body.GetTransform().SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  Frames(1);
  // Moved from the new place, keeping its velocity.
  EXPECT_NEAR(body.Position().x, Step, 1e-5f);
  EXPECT_NEAR(body.Position().y, 5.0f, 1e-5f);
  EXPECT_NEAR(body.Velocity().x, 1.0f, 1e-5f);
}

TEST_F(Bodies, KinematicBodiesFollowTheirTransformAndIgnoreForces) {
  SceneObject& parent = Object("Hand", Vector3(0.0f));
  SceneObject& card = parent.CreateChild("Card");
  card.GetTransform().SetLocalPosition(Vector3(0.0f, 1.0f, 0.0f));
  Box(card);
  Rigidbody& body = Body(card, true);
  Frames(1);
  body.AddForce(Vector3(100.0f, 0.0f, 0.0f), ForceMode::VelocityChange);
  // Only the parent moves; the body has to follow through the card's world position, (3, 1, 0).
  // Had the push taken hold, x would have drifted away from 3.
  parent.GetTransform().SetPosition(Vector3(3.0f, 0.0f, 0.0f));
  Frames(5);
  EXPECT_NEAR(card.GetTransform().Position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(card.GetTransform().Position().y, 1.0f, 1e-5f);
}

TEST_F(Bodies, AThrownCardLeavesTheHandWithItsNewPoseAndSpin) {
  // The card's throw: turn it, make it dynamic, push it and spin it in one go, then unparent it.
  SceneObject& hand = Object("Hand", Vector3(1.0f, 1.0f, 0.0f));
  SceneObject& card = hand.CreateChild("Card");
  Box(card, Vector3(0.6f, 0.05f, 0.9f));
  Rigidbody& body = Body(card, true, false);
  body.angularDrag = 0.0f;
  Frames(2);
  card.GetTransform().SetEulerAngles(Vector3(0.0f, 0.0f, 340.0f));
  body.SetIsKinematic(false);
  body.SetVelocity(Vector3(0.0f, 0.0f, 10.0f));
  // An impulse given while the body is still being made dynamic waits for its inertia.
  body.AddRelativeTorque(Vector3(0.0f, 0.01f, 0.0f), ForceMode::Impulse);
  card.SetParent(nullptr);
  Frames(1);
  // The hand is at z = 0, so this distance comes from one step at the speed of 10 set above.
  EXPECT_NEAR(card.GetTransform().Position().z, 10.0f * Step, 1e-4f);
  const Vector3 up = FromEuler(Vector3(0.0f, 0.0f, 340.0f)) * Axis::Up;
  // The torque was about the card's own y, a principal axis of the box, so the spin stays along
  // the turned up vector, about (0.34, 0.94, 0). A lost impulse fails as well: normalising a zero
  // spin gives no finite number.
  EXPECT_NEAR(glm::dot(glm::normalize(body.AngularVelocity()), up), 1.0f, 1e-3f);
}

TEST_F(Bodies, KinematicMovesCarryTheBodiesOnTop) {
  SceneObject& platform = Object("Platform", Vector3(0.0f, -0.5f, 0.0f));
  Box(platform, Vector3(10.0f, 1.0f, 10.0f));
  Rigidbody& lift = Body(platform, true);
  SceneObject& crate = Object("Crate", Vector3(0.0f, 0.5f, 0.0f));
  Box(crate);
  Body(crate);
  // Lets the crate settle on the platform, whose top is at y = 0, before the platform starts to
  // move.
  Frames(30);
  for (int i = 0; i < 60; ++i) {
    lift.MovePosition(Vector3(i * 0.02f, -0.5f, 0.0f));
    Frames(1);
  }
  // The loop's last target is for i = 59, which is 1.18. The crate starts from rest and has to be
  // dragged up to speed, hence the looser bound of 0.8 below.
  EXPECT_NEAR(platform.GetTransform().Position().x, 59 * 0.02f, 1e-4f);
  EXPECT_GT(crate.GetTransform().Position().x, 0.8f);  // friction took it most of the way
  EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.05f);
}

// Five setters each get a value with at least one bad component. Each must be refused whole and
// log one line, so the line count equals the number of calls.
TEST_F(Bodies, ValuesThatAreNotFiniteAreRefusedAndChangeNothing) {
  LogCapture capture;
  Rigidbody& body = FloatingBox("Crate", Vector3(0.0f));
  Frames(1);
  const float nan = std::nanf("");
  body.AddForce(Vector3(nan, 0.0f, 0.0f));
  body.SetVelocity(Vector3(0.0f, INFINITY, 0.0f));
  body.AddTorque(Vector3(0.0f, 0.0f, -INFINITY), ForceMode::Impulse);
  body.MovePosition(Vector3(nan));
  body.SetRotation(Quaternion(nan, 0.0f, 0.0f, 1.0f));
  Frames(1);
  EXPECT_EQ(capture.Lines().size(), 5u);
  EXPECT_TRUE(capture.Contains("'Crate'"));
  // Exact comparisons, because a refused call must leave no trace at all, not even a rounding
  // error.
  EXPECT_EQ(body.Velocity(), Vector3(0.0f));
  EXPECT_EQ(body.AngularVelocity(), Vector3(0.0f));
  EXPECT_EQ(body.Position(), Vector3(0.0f));
  EXPECT_EQ(body.Rotation(), IdentityRotation());
}

TEST_F(Bodies, ABodyThatBlowsUpIsReportedOnceAndPutBack) {
  LogCapture capture;
  Rigidbody& body = FloatingBox("Rocket", Vector3(1.0f, 2.0f, 3.0f));
  Rigidbody& bystander = FloatingBox("Bystander", Vector3(10.0f, 0.0f, 0.0f));
  Frames(1);
  bystander.SetVelocity(Vector3(1.0f, 0.0f, 0.0f));
  for (int i = 0; i < 3; ++i) {
    // 3e38 is finite and fits in a float, so each call passes the check on its input. The two
    // together exceed the float maximum of about 3.4e38, so the velocity overflows only inside the
    // body.
    body.AddForce(Vector3(3e38f, 0.0f, 0.0f), ForceMode::VelocityChange);
    body.AddForce(Vector3(3e38f, 0.0f, 0.0f), ForceMode::VelocityChange);
    Frames(1);
  }
  // Three rounds of overflow, one line: the report is made once for the body, not once a frame.
  EXPECT_EQ(capture.Lines().size(), 1u);
  EXPECT_TRUE(capture.Contains("'Rocket'"));
  EXPECT_EQ(body.Position(), Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(body.Velocity(), Vector3(0.0f));
  // The other body must keep its three steps of motion, so the recovery touches only the body that
  // failed.
  EXPECT_NEAR(bystander.Position().x, 10.0f + 3.0f * Step, 1e-4f);
}

// Covers a body with no collider and colliders that can't form a solid: a box of zero height and a
// hull of three points, which span only a triangle. Each bad collider is reported once over sixty
// frames.
TEST_F(Bodies, BodiesWithoutCollidersAndCollidersWithoutShapesStepSafely) {
  LogCapture capture;
  SceneObject& bare = Object("Bare", Vector3(0.0f, 5.0f, 0.0f));
  Rigidbody& body = Body(bare);
  SceneObject& flat = Object("Flat", Vector3(0.0f, 0.0f, 0.0f));
  Box(flat, Vector3(1.0f, 0.0f, 1.0f));
  SceneObject& hull = Object("Hull");
  hull.AddComponent<ConvexHullCollider>().SetPoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  Frames(60);
  EXPECT_LT(body.Position().y, 5.0f);  // it still falls, through the flat box
  EXPECT_TRUE(capture.Contains("'Flat'"));
  EXPECT_TRUE(capture.Contains("'Hull'"));
  EXPECT_EQ(capture.Lines().size(), 2u);  // once each
  SceneObject& shrunk = Object("Shrunk");
  Box(shrunk);
  shrunk.GetTransform().SetLocalScale(Vector3(0.0f));
  Frames(2);
  EXPECT_EQ(capture.Lines().size(), 2u);  // scaled to nothing is not a fault
  // The ray runs down through the origin, where the flat box sits, and must find nothing there.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 5.0f, 0.0f), Vector3(0.0f, -1.0f, 0.0f)).has_value());
}

// Hashes the bytes of every pose, so runs compare bit for bit.
std::uint64_t HashPoses(const std::vector<Rigidbody*>& bodies) {
  std::uint64_t hash = 1469598103934665603ull;
  for (const Rigidbody* body : bodies) {
    const Vector3 p = body->Position();
    const Quaternion q = body->Rotation();
    // Copied out by component, so neither padding nor the member order of the math types gets into
    // the hash. Comparing bytes is stricter than comparing floats: 0 and -0 count as different.
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    unsigned char bytes[sizeof values];
    std::memcpy(bytes, values, sizeof values);
    // Multiplying after each byte makes the result depend on order, so two bodies that swapped
    // poses would change it.
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
  }
  return hash;
}

// Builds everything anew in its own runtime, so a second run starts from the same state and shares
// no scene with the first.
std::uint64_t RunPile() {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Pile");
  runtime.GetClock().fixedDeltaTime = HeadlessDriver::DefaultStep;
  HeadlessDriver driver(runtime);
  SceneObject& floor = scene.CreateObject("Floor");
  floor.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
  floor.AddComponent<BoxCollider>().size = Vector3(20.0f, 1.0f, 20.0f);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 20; ++i) {
    SceneObject& object = scene.CreateObject("Body" + std::to_string(i));
    // Small sideways offsets make the column topple into many contacts, where a tiny difference
    // would grow. Body 7, for example, starts at (0.3, 8.7, 0.2).
    object.GetTransform().SetPosition(Vector3(0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)));
    object.GetTransform().SetEulerAngles(Vector3(10.0f * static_cast<float>(i), 5.0f, 0.0f));
    if (i % 2) object.AddComponent<SphereCollider>().radius = 0.4f;
    else object.AddComponent<BoxCollider>();
    bodies.push_back(&object.AddComponent<Rigidbody>());
  }
  driver.RunFrames(600);
  // Hashed while the runtime is still alive, since the pointers refer to components its scene
  // holds.
  return HashPoses(bodies);
}

TEST(PhysicsDeterminism, TheSameSceneSteppedTwiceEndsBitIdentical) {
  const std::uint64_t first = RunPile();
  const std::uint64_t second = RunPile();
  EXPECT_EQ(first, second);
}

TEST_F(Bodies, TheBodyTweenMovesAKinematicBodyOnOneAxis) {
  SceneObject& platform = Object("Spring", Vector3(2.0f, 0.0f, 3.0f));
  Box(platform);
  Rigidbody& body = Body(platform, true);
  Frames(1);
  // Relative, so 1.5 is added to the starting y of 0. The twenty frames have to outlast the
  // quarter second of the tween for the end value to be reached.
  MoveBodyY(body, 1.5f, 0.25f).SetRelative().SetEase(Ease::Linear);
  Frames(20);
  EXPECT_NEAR(platform.GetTransform().Position().y, 1.5f, 1e-4f);
  // The start values of x and z must survive, as the tween drives y alone.
  EXPECT_FLOAT_EQ(platform.GetTransform().Position().x, 2.0f);
  EXPECT_FLOAT_EQ(platform.GetTransform().Position().z, 3.0f);
}

}  // namespace
