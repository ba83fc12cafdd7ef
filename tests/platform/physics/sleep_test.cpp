// Sleeping bodies: a body at rest stops being stepped, wakes for whatever should move it, and its
// contacts and triggers are reported as if it had stayed awake.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "contact_recorder.h"
#include "physics_fixture.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"

namespace {

using namespace Engine;
using TestSupport::ContactRecorder;
using TestSupport::PhysicsTest;

class Sleeping : public PhysicsTest {
protected:
  // A unit box dropped a little onto the floor, left long enough to fall asleep.
  Rigidbody& RestingBox(const std::string& name = "Box", const Vector3& at = Vector3(0.0f, 0.6f, 0.0f)) {
    SceneObject& object = Object(name, at);
    Box(object);
    Rigidbody& body = Body(object);
    return body;
  }
  void Settle() { Frames(180); }

  bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  std::vector<std::string> lines;
};

TEST_F(Sleeping, ABodyAtRestFallsAsleepWhereItStopped) {
  Floor();
  Rigidbody& body = RestingBox();
  Frames(1);
  EXPECT_FALSE(body.IsSleeping());
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  EXPECT_NEAR(body.Position().y, 0.5f, 0.02f);
  EXPECT_EQ(body.Velocity(), Vector3(0.0f));
  const Vector3 rested = body.Position();
  Frames(60);
  EXPECT_TRUE(body.IsSleeping());
  EXPECT_EQ(body.Position(), rested);
}

TEST_F(Sleeping, MovingOrFallingBodiesStayAwake) {
  Rigidbody& falling = RestingBox("Falling", Vector3(0.0f, 100.0f, 0.0f));
  Rigidbody& drifting = FloatingBox("Drifting", Vector3(10.0f, 0.0f, 0.0f));
  drifting.SetVelocity(Vector3(0.5f, 0.0f, 0.0f));
  Frames(240);
  EXPECT_FALSE(falling.IsSleeping());
  EXPECT_FALSE(drifting.IsSleeping());
}

struct WakeCase {
  const char* name;
  std::function<void(Rigidbody&)> wake;
  bool moves;  // whether the woken body ends up somewhere else
};

// Named by its case, so test listings read the same on every run.
void PrintTo(const WakeCase& c, std::ostream* out) { *out << c.name; }

class WakesFor : public Sleeping, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WakesFor, WhatShouldMoveIt) {
  Floor();
  Rigidbody& body = RestingBox();
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  const Vector3 rested = body.Position();
  GetParam().wake(body);
  Frames(3);
  EXPECT_FALSE(body.IsSleeping());
  if (GetParam().moves) {
    Frames(5);
    EXPECT_GT(glm::length(body.Position() - rested), 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sleeping, WakesFor,
    ::testing::Values(
        WakeCase{"Velocity", [](Rigidbody& b) { b.SetVelocity(Vector3(0.0f, 2.0f, 0.0f)); }, true},
        WakeCase{"Force", [](Rigidbody& b) { b.AddForce(Vector3(0.0f, 400.0f, 0.0f)); }, true},
        WakeCase{"Impulse", [](Rigidbody& b) { b.AddForce(Vector3(3.0f, 0.0f, 0.0f), ForceMode::Impulse); }, true},
        WakeCase{"Torque", [](Rigidbody& b) { b.AddTorque(Vector3(0.0f, 50.0f, 0.0f), ForceMode::Impulse); }, false},
        WakeCase{"PoseOnTheTransform", [](Rigidbody& b) { b.GetTransform().SetPosition(Vector3(0.0f, 3.0f, 0.0f)); },
                 true},
        WakeCase{"GravityOff", [](Rigidbody& b) { b.useGravity = false; }, false},
        WakeCase{"AnotherBodyHittingIt",
                 [](Rigidbody& b) {
                   SceneObject& other = b.GetSceneObject().GetScene()->CreateObject("Thrown");
                   other.GetTransform().SetPosition(Vector3(-1.2f, 0.5f, 0.0f));
                   other.AddComponent<BoxCollider>();
                   other.AddComponent<Rigidbody>().SetVelocity(Vector3(6.0f, 0.0f, 0.0f));
                 },
                 true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Sleeping, AKinematicBodyMovingIntoItWakesAndPushesIt) {
  Floor();
  Rigidbody& body = RestingBox();
  SceneObject& pusher = Object("Pusher", Vector3(-3.0f, 0.5f, 0.0f));
  Box(pusher);
  Rigidbody& kinematic = Body(pusher, true);
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  for (int i = 1; i <= 60; ++i) {
    kinematic.MovePosition(Vector3(-3.0f + 0.05f * static_cast<float>(i), 0.5f, 0.0f));
    Frames(1);
  }
  EXPECT_FALSE(body.IsSleeping());
  EXPECT_GT(body.Position().x, 0.5f);
}

TEST_F(Sleeping, AStaticColliderMovedAwayLetsItFall) {
  SceneObject& shelf = Object("Shelf", Vector3(0.0f, -0.5f, 0.0f));
  Box(shelf, Vector3(4.0f, 1.0f, 4.0f));
  Rigidbody& body = RestingBox();
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  shelf.GetTransform().SetPosition(Vector3(20.0f, -0.5f, 0.0f));
  Frames(30);
  EXPECT_FALSE(body.IsSleeping());
  EXPECT_LT(body.Position().y, 0.0f);
}

TEST_F(Sleeping, ItsRestingContactStaysWithoutAnExitWhileItSleeps) {
  Floor();
  Rigidbody& body = RestingBox();
  body.GetSceneObject().AddComponent<ContactRecorder>(lines);
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  lines.clear();
  Frames(10);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Box.CollisionStay:Floor"), 10);
  EXPECT_FALSE(Has("Box.CollisionExit:Floor"));
}

// A still kinematic body does not wake what rests on it every step; its next move does.
TEST_F(Sleeping, AStillKinematicPlatformLetsWhatRestsOnItSleepUntilItMoves) {
  SceneObject& platform = Object("Platform", Vector3(0.0f, -0.5f, 0.0f));
  Box(platform, Vector3(4.0f, 1.0f, 4.0f));
  Rigidbody& kinematic = Body(platform, true);
  Rigidbody& body = RestingBox();
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  kinematic.MovePosition(Vector3(0.0f, -0.45f, 0.0f));
  Frames(1);
  EXPECT_FALSE(body.IsSleeping());
}

// A game setting a layer rule as it starts (cards against cards) leaves the resting parts asleep.
TEST_F(Sleeping, ALayerRuleForOtherLayersLeavesItAsleepAndTouching) {
  Floor();
  Rigidbody& body = RestingBox();
  body.GetSceneObject().AddComponent<ContactRecorder>(lines);
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  lines.clear();
  Physics::IgnoreLayerCollision(8, 9);
  Frames(3);
  EXPECT_TRUE(body.IsSleeping());
  EXPECT_FALSE(Has("Box.CollisionExit:Floor"));
  // Its own layer against the floor's: the pair ends, and the box falls through.
  Physics::IgnoreLayerCollision(0, 0);
  Frames(30);
  EXPECT_FALSE(body.IsSleeping());
  EXPECT_LT(body.Position().y, 0.0f);
}

// Nobody hears a sleeping box's contact with the floor while it rests, but the pair goes on: a
// listener added later hears its stays, not a fresh enter, and the exit when it is lifted off.
TEST_F(Sleeping, AListenerAddedToASleepingBodyHearsItsRestingContact) {
  Floor();
  Rigidbody& body = RestingBox();
  Settle();
  ASSERT_TRUE(body.IsSleeping());
  body.GetSceneObject().AddComponent<ContactRecorder>(lines);
  Frames(2);
  EXPECT_EQ(lines, (std::vector<std::string>{"Box.CollisionStay:Floor", "Box.CollisionStay:Floor"}));
  lines.clear();
  body.GetTransform().SetPosition(Vector3(0.0f, 5.0f, 0.0f));
  Frames(1);
  EXPECT_EQ(lines, std::vector<std::string>{"Box.CollisionExit:Floor"});
}

// A card is a kinematic trigger moved through a part, or a fast dynamic one thrown across it.
TEST_F(Sleeping, CardsStillEnterTheTriggersOfSleepingParts) {
  Floor();
  Rigidbody& part = RestingBox("Part");
  SceneObject& slow = Object("SlowCard", Vector3(-3.0f, 0.5f, 0.0f));
  Box(slow, Vector3(0.2f), true);
  slow.AddComponent<ContactRecorder>(lines);
  Rigidbody& slowBody = Body(slow, true);
  SceneObject& fast = Object("FastCard", Vector3(-6.0f, 0.5f, 0.0f));
  Box(fast, Vector3(0.05f), true);
  fast.AddComponent<ContactRecorder>(lines);
  Body(fast, false, false);
  Settle();
  ASSERT_TRUE(part.IsSleeping());
  // Fast enough to pass the part within one step: only the sweep sees it.
  fast.GetComponent<Rigidbody>()->SetVelocity(Vector3(400.0f, 0.0f, 0.0f));
  for (int i = 1; i <= 60; ++i) {
    slowBody.MovePosition(Vector3(-3.0f + 0.1f * static_cast<float>(i), 0.5f, 0.0f));
    Frames(1);
  }
  EXPECT_TRUE(Has("FastCard.TriggerEnter:Part"));
  EXPECT_TRUE(Has("SlowCard.TriggerEnter:Part"));
  EXPECT_TRUE(Has("SlowCard.TriggerExit:Part"));
}

// Bodies a loaded scene starts with were put at rest on purpose: the still ones sleep after their
// first step, not after the usual wait; one placed in the air falls as ever.
TEST_F(Sleeping, ALoadedSceneBodyPlacedAtRestSleepsAtOnce) {
  runtime.Scenes().SetBuildScenes({"Stack"});
  runtime.Scenes().RegisterSceneFactory("Stack", [](Scene& loaded) {
    SceneObject& floor = loaded.CreateObject("Floor");
    floor.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
    floor.AddComponent<BoxCollider>().size = Vector3(40.0f, 1.0f, 40.0f);
    for (const auto& [name, y] : {std::pair{"Resting", 0.5f}, std::pair{"InTheAir", 3.0f}}) {
      SceneObject& object = loaded.CreateObject(name);
      object.GetTransform().SetPosition(Vector3(y > 1.0f ? 3.0f : 0.0f, y, 0.0f));
      object.AddComponent<BoxCollider>();
      object.AddComponent<Rigidbody>();
    }
  });
  Rigidbody& placedByHand = RestingBox("ByHand", Vector3(-3.0f, 0.5f, 0.0f));
  Frames(1);
  runtime.Scenes().LoadNow("Stack", LoadSceneMode::Additive);
  Frames(3);
  Scene* stack = runtime.Scenes().GetSceneByName("Stack");
  ASSERT_NE(stack, nullptr);
  auto body = [stack](const char* name) { return stack->FindObject(name)->GetComponent<Rigidbody>(); };
  EXPECT_TRUE(body("Resting")->IsSleeping());
  EXPECT_FALSE(body("InTheAir")->IsSleeping());
  EXPECT_FALSE(placedByHand.IsSleeping());
  EXPECT_NEAR(body("Resting")->Position().y, 0.5f, 1e-3f);
}

// Two runs of a pile that settles, is hit and settles again end bit-identical.
TEST(SleepingDeterminism, WakingIsTheSameFromRunToRun) {
  auto run = [] {
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Pile");
    runtime.GetClock().fixedDeltaTime = HeadlessDriver::DefaultStep;
    HeadlessDriver driver(runtime);
    SceneObject& floor = scene.CreateObject("Floor");
    floor.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
    floor.AddComponent<BoxCollider>().size = Vector3(20.0f, 1.0f, 20.0f);
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 6; ++i) {
      SceneObject& object = scene.CreateObject("Body" + std::to_string(i));
      object.GetTransform().SetPosition(Vector3(0.2f * static_cast<float>(i % 2), 0.5f + 1.05f * static_cast<float>(i), 0.0f));
      object.AddComponent<BoxCollider>();
      bodies.push_back(&object.AddComponent<Rigidbody>());
    }
    driver.RunFrames(300);
    bodies[0]->AddForce(Vector3(8.0f, 0.0f, 0.0f), ForceMode::Impulse);
    driver.RunFrames(300);
    std::string poses;
    for (const Rigidbody* body : bodies) {
      const Vector3 p = body->Position();
      poses.append(reinterpret_cast<const char*>(&p), sizeof p);
      poses += body->IsSleeping() ? 's' : 'a';
    }
    return poses;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
