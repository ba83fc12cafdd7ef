// Rays: the nearest hit and all hits, layer masks, triggers, compound bodies and poses the game
// set since the last step.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace {

using namespace Engine;
using TestSupport::PhysicsTest;

// Lays out a row of walls for the tests that need one; the others build their own scene. The
// queries run straight after the setup, mostly without a frame, so colliders must be visible to
// rays before any step.
class Rays : public PhysicsTest {
protected:
  // Three walls across the x axis at x = 2, 4 and 6, on layers 1, 2 and 3; a trigger at x = 3.
  void Walls() {
    for (int i = 0; i < 3; ++i) {
      // The walls are 0.5 thick, so a ray from the origin meets them a quarter before their
      // centres, at 1.75, 3.75 and 5.75.
      SceneObject& wall = Object("Wall" + std::to_string(i + 1), Vector3(2.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f));
      wall.SetLayer(i + 1);
      Box(wall, Vector3(0.5f, 4.0f, 4.0f));
    }
    // Left on its default layer, which the cases below pick out with Layers::Mask(0). Its near
    // face is at x = 2.75, between Wall1 and Wall2.
    SceneObject& zone = Object("Zone", Vector3(3.0f, 0.0f, 0.0f));
    Box(zone, Vector3(0.5f, 4.0f, 4.0f), true);
  }
};

TEST_F(Rays, MasksAndTriggersChooseWhatARayMeets) {
  Walls();
  struct Case {
    const char* name;
    std::uint32_t mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* expected;  // nullptr: no hit
    float distance;
  } cases[] = {
      {"everything", Layers::All, QueryTriggers::Ignore, 100.0f, "Wall1", 1.75f},
      {"triggers too", Layers::All, QueryTriggers::Collide, 100.0f, "Wall1", 1.75f},
      {"past the first layer", ~Layers::Mask(1), QueryTriggers::Ignore, 100.0f, "Wall2", 3.75f},
      {"the trigger's layer with triggers", Layers::Mask(0), QueryTriggers::Collide, 100.0f, "Zone", 2.75f},
      {"the trigger's layer without", Layers::Mask(0), QueryTriggers::Ignore, 100.0f, nullptr, 0.0f},
      {"only the last", Layers::Mask(3), QueryTriggers::Ignore, 100.0f, "Wall3", 5.75f},
      {"too short", Layers::Mask(3), QueryTriggers::Ignore, 5.0f, nullptr, 0.0f},
      {"no layer", 0u, QueryTriggers::Collide, 100.0f, nullptr, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction has length 2 on purpose: distances must still come out in world units, not in
    // multiples of the vector given.
    const auto hit = Physics::Raycast(Vector3(0.0f), Vector3(2.0f, 0.0f, 0.0f), c.maxDistance, c.mask, c.triggers);
    if (!c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->GetSceneObject()->Name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // The ray starts at the origin and runs along x, so the hit's x equals its distance.
    EXPECT_NEAR(hit->point.x, c.distance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
  }
}

// Shoots back from x = 10, so the far faces are met first, at distances 3.75, 5.75, 6.75 and 7.75.
// The trigger takes its place in the order like any wall.
TEST_F(Rays, RaycastAllListsEveryHitNearestFirst) {
  Walls();
  const auto hits = Physics::RaycastAll(Vector3(10.0f, 0.0f, 0.0f), Vector3(-1.0f, 0.0f, 0.0f), 100.0f, Layers::All,
                                        QueryTriggers::Collide);
  // Must stop the test on failure, because the loop below indexes a table of four names.
  ASSERT_EQ(hits.size(), 4u);
  const char* order[] = {"Wall3", "Wall2", "Zone", "Wall1"};
  for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i].GetSceneObject()->Name(), order[i]);
  // Straight up passes beside the walls, which begin at x = 1.75. The next line gives no direction
  // at all, and the answer is an empty list.
  EXPECT_TRUE(Physics::RaycastAll(Vector3(0.0f), Vector3(0.0f, 1.0f, 0.0f)).empty());
  EXPECT_TRUE(Physics::RaycastAll(Vector3(0.0f), Vector3(0.0f)).empty());
}

// The object "Second" is created first but gets its collider last, which shows that the tie is
// settled by the age of the collider and not of its object. The single and the listing query must
// agree.
TEST_F(Rays, AtTheSameDistanceTheColliderMadeFirstIsTheNearest) {
  // Two walls in the same place, made in one order and laid out in the other.
  SceneObject& late = Object("Second", Vector3(3.0f, 0.0f, 0.0f));
  SceneObject& early = Object("First", Vector3(3.0f, 0.0f, 0.0f));
  Box(early, Vector3(0.5f, 1.0f, 1.0f));
  Box(late, Vector3(0.5f, 1.0f, 1.0f));
  const auto hit = Physics::Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f));
  const auto all = Physics::RaycastAll(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f));
  ASSERT_TRUE(hit.has_value());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(hit->GetSceneObject()->Name(), "First");
  EXPECT_EQ(all.front().GetSceneObject()->Name(), "First");
  EXPECT_NEAR(hit->distance, 2.75f, 1e-3f);
}

// The hit names the child that owns the collider, while its rigidbody is the one on the parent.
// Layers go by the child too: just the head is moved to layer 4.
TEST_F(Rays, ARayFindsTheChildColliderOfABodyAndItsBody) {
  SceneObject& robot = Object("Robot", Vector3(0.0f, 0.0f, 5.0f));
  Rigidbody& body = Body(robot, true);
  SceneObject& head = robot.CreateChild("Head");
  head.GetTransform().SetLocalPosition(Vector3(0.0f, 2.0f, 0.0f));
  head.AddComponent<SphereCollider>().radius = 0.5f;
  SceneObject& torso = robot.CreateChild("Torso");
  head.SetLayer(4);
  Box(torso);
  const auto hit = Physics::Raycast(Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->GetSceneObject(), &head);
  EXPECT_EQ(hit->rigidbody.Get(), &body);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  // The torso reaches up to y = 0.5 and the ray passes at y = 2, so with the head's layer masked
  // out nothing is left to hit.
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f, 2.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f), 100.0f, ~Layers::Mask(4)));
}

TEST_F(Rays, ARaySeesAPoseSetSinceTheLastStep) {
  SceneObject& target = Object("Target", Vector3(0.0f, 0.0f, 5.0f));
  Box(target);
  Frames(1);
  // No frame runs after this, yet the ray must find the near face at 9 - 0.5 = 8.5 and not at the
  // 4.5 of the last step. Switching the collider off below counts at once as well.
  target.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 9.0f));
  const auto hit = Physics::Raycast(Vector3(0.0f), Vector3(0.0f, 0.0f, 1.0f));
  ASSERT_TRUE(hit.has_value());
  EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
  target.GetComponent<Collider>()->SetEnabled(false);
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Vector3(0.0f, 0.0f, 1.0f)).has_value());
}

// Uses plain TEST, so no runtime exists. The query returns an empty result and writes to the log;
// the capture has to be in place before the call.
TEST(RaysWithoutAnEngine, MeetNothingAndSaySo) {
  LogCapture capture;
  EXPECT_FALSE(Physics::Raycast(Vector3(0.0f), Vector3(1.0f, 0.0f, 0.0f)).has_value());
  EXPECT_TRUE(capture.Contains("needs a running engine"));
}

}  // namespace
