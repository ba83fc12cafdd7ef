// The character controller on flat ground, a slope it may climb, one too steep, a low step, a
// high step and a wall.
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"

namespace {

using namespace Engine;
using TestSupport::PhysicsTest;

// The fixture steers the controller by hand: a test calls Move, reads Feet, and runs a frame
// between moves through Walk. Objects stand on y = 0, so the expected positions follow directly
// from box sizes and the capsule radius.
class Characters : public PhysicsTest {
protected:
  // A capsule 2 high and 0.5 wide whose feet are at the object's position.
  CharacterController& Character(const Vector3& feet) {
    SceneObject& object = Object("Walker", feet);
    auto& controller = object.AddComponent<CharacterController>();
    controller.radius = 0.25f;
    controller.height = 2.0f;
    // The centre is half the height above the object, so the capsule's lowest point is at 1 - 2 /
    // 2 = 0 and Feet can return the object's own position.
    controller.center = Vector3(0.0f, 1.0f, 0.0f);
    return controller;
  }
  // Walks along +x for a number of frames at 2 units a second, falling as the joystick mover does.
  void Walk(CharacterController& controller, int frames) {
    for (int i = 0; i < frames; ++i) {
      // The small downward part keeps pressing the capsule to the ground. Without it, a walk over
      // level ground would give IsGrounded nothing to detect.
      controller.Move(Vector3(2.0f * Step, -0.5f * Step, 0.0f));
      Frames(1);
    }
  }
  Vector3 Feet(const CharacterController& controller) const { return controller.GetTransform().Position(); }
  // A ramp rising along +x at the given angle, starting at x = 1.
  void Ramp(float degrees) {
    SceneObject& ramp = Object("Ramp");
    const float length = 20.0f;
    const float radians = glm::radians(degrees);
    // A box is placed by its centre, so the centre moves half a length along the slope from x = 1,
    // y = 0. The surface lies about 0.05 above that line, half the box's thickness, which the
    // height check's tolerance of 0.2 absorbs.
    ramp.GetTransform().SetPosition(Vector3(1.0f + 0.5f * length * std::cos(radians), 0.5f * length * std::sin(radians), 0.0f));
    ramp.GetTransform().SetEulerAngles(Vector3(0.0f, 0.0f, degrees));
    Box(ramp, Vector3(length, 0.1f, 4.0f));
  }
};

TEST_F(Characters, StandsOnFlatGroundAndWalks) {
  Floor();
  CharacterController& walker = Character(Vector3(0.0f, 0.5f, 0.0f));
  // The feet start 0.5 above the floor and the move asks for 1.0, so the floor has to cut it
  // short.
  walker.Move(Vector3(0.0f, -1.0f, 0.0f));
  EXPECT_TRUE(walker.IsGrounded());
  EXPECT_NEAR(Feet(walker).y, 0.0f, 0.05f);
  Walk(walker, 30);
  EXPECT_NEAR(Feet(walker).x, 1.0f, 0.01f);
  EXPECT_TRUE(walker.IsGrounded());
}

TEST_F(Characters, ClimbsASlopeWithinItsLimitButNotASteeperOne) {
  struct Case {
    float degrees;
    bool climbs;
  } cases[] = {{20.0f, true}, {60.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    SceneObject& floor = Floor();
    Ramp(c.degrees);
    CharacterController& walker = Character(Vector3(0.0f, 0.0f, 0.0f));
    walker.Move(Vector3(0.0f, -0.1f, 0.0f));
    Walk(walker, 90);  // 3 units along x
    if (c.climbs) {
      EXPECT_GT(Feet(walker).x, 2.5f);
      EXPECT_NEAR(Feet(walker).y, (Feet(walker).x - 1.0f) * std::tan(glm::radians(c.degrees)), 0.2f);
      EXPECT_TRUE(walker.IsGrounded());
    } else {
      EXPECT_LT(Feet(walker).x, 1.2f);
      EXPECT_LT(Feet(walker).y, 0.2f);
    }
    // Both cases share one scene and the name "Ramp". The gentle ramp has to go before the steep
    // one is built, or it would lie in the second walker's path.
    Destroy(floor);
    Destroy(*scene.FindObject("Ramp"));
    Destroy(walker.GetSceneObject());
    Frames(1);
  }
}

TEST_F(Characters, StepsUpALowStepAndStopsAtAHighOneAndAWall) {
  struct Case {
    const char* name;
    float height;
    bool over;
  } cases[] = {{"low step", 0.25f, true}, {"high step", 0.5f, false}, {"wall", 3.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& floor = Floor();
    // The block is 2 wide around x = 2.5, so its near face is at 1.5. Raising its centre by half
    // its height rests it on the floor.
    SceneObject& block = Object("Block", Vector3(2.5f, c.height * 0.5f, 0.0f));
    Box(block, Vector3(2.0f, c.height, 4.0f));
    CharacterController& walker = Character(Vector3(0.0f, 0.0f, 0.0f));
    walker.Move(Vector3(0.0f, -0.1f, 0.0f));
    Walk(walker, 60);  // 2 units along x, towards the block at x = 1.5
    if (c.over) {
      EXPECT_NEAR(Feet(walker).y, c.height, 0.05f);
      EXPECT_GT(Feet(walker).x, 1.9f);
    } else {
      // A blocked capsule stops one radius short of the face, at 1.25.
      EXPECT_NEAR(Feet(walker).x, 1.5f - 0.25f, 0.05f);
      EXPECT_NEAR(Feet(walker).y, 0.0f, 0.05f);
    }
    EXPECT_TRUE(walker.IsGrounded());
    Destroy(floor);
    Destroy(block);
    Destroy(walker.GetSceneObject());
    Frames(1);
  }
}

TEST_F(Characters, SlidesAlongAWallItMeetsAtAnAngle) {
  Floor();
  SceneObject& wall = Object("Wall", Vector3(2.0f, 1.5f, 0.0f));
  Box(wall, Vector3(0.5f, 3.0f, 20.0f));
  CharacterController& walker = Character(Vector3(0.0f, 0.0f, 0.0f));
  walker.Move(Vector3(0.0f, -0.1f, 0.0f));
  for (int i = 0; i < 60; ++i) {
    walker.Move(Vector3(2.0f * Step, -0.5f * Step, 2.0f * Step));
    Frames(1);
  }
  // The wall's face is at 2 - 0.25 = 1.75, and the radius keeps the centre at 1.5. A free walk
  // would reach x = 2, so the wall removes 0.5 of x while z keeps nearly its full 2 units.
  EXPECT_NEAR(Feet(walker).x, 2.0f - 0.25f - 0.25f, 0.05f);
  EXPECT_GT(Feet(walker).z, 1.9f);
}

TEST_F(Characters, FallsWhenThereIsNoGround) {
  CharacterController& walker = Character(Vector3(0.0f, 3.0f, 0.0f));
  walker.Move(Vector3(0.0f, -0.5f, 0.0f));
  EXPECT_FALSE(walker.IsGrounded());
  // No frame runs between Move and this check, so Move has to shift the object itself, and by
  // exactly the distance asked.
  EXPECT_NEAR(Feet(walker).y, 2.5f, 1e-5f);
}

}  // namespace
