/*
 * Runs move, rotate and scale tweens on a real scene object and checks the transform after a
 * counted number of frames. Each frame is 1/60 s, so a one-second tween is halfway after 30 frames
 * and done after 60. The tests make a tween, step the runtime with Frames and then read the
 * transform back. Together they cover world against local axes, the ways to turn, loops, and the
 * end of a tween whose object is destroyed.
 */
#include "platform/tween/transform_tweens.h"

#include <gtest/gtest.h>

#include "platform/tween/tween_manager.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class TransformTweens : public RuntimeTest {
protected:
  SceneObject& object = scene.CreateObject("Moved");
  // Must stay below object, since members are initialised in the order they are declared.
  Transform& transform = object.GetTransform();
};

TEST_F(TransformTweens, MoveOnOneWorldAxisLeavesTheOthersFree) {
  transform.SetPosition({1.0f, 2.0f, 3.0f});
  int completions = 0;
  // The end is a world coordinate, 3 - 10 = -7, and not a distance.
  MoveZ(transform, transform.Position().z - 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  for (int frame = 1; frame <= 60; ++frame) {
    // Something else slides the object sideways meanwhile.
    transform.SetPosition(transform.Position() + Vector3(0.1f, 0.0f, 0.0f));
    Frames(1);
    // Halfway, x has slid by 30 * 0.1 to 4 and z has gone from 3 to -2. A tween that wrote back a
    // whole stored position would undo the slide.
    if (frame == 30) ExpectNear(transform.Position(), {4.0f, 2.0f, -2.0f});
  }
  ExpectNear(transform.Position(), {7.0f, 2.0f, -7.0f});
  EXPECT_EQ(completions, 1);
}

TEST_F(TransformTweens, MoveDrivesTheWorldAxisUnderATurnedParent) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetPosition({0.0f, 5.0f, 0.0f});
  // The quarter turn about z lays the child's local x along world y, so a tween that wrote local y
  // would move it sideways in the world.
  parent.GetTransform().SetLocalEulerAngles({0.0f, 0.0f, 90.0f});
  object.SetParent(&parent, false);
  transform.SetLocalPosition({1.0f, 0.0f, 0.0f});
  const Vector3 start = transform.Position();
  MoveY(transform, 2.0f, 0.5f).SetRelative();
  Frames(30);
  ExpectNear(transform.Position(), start + Vector3(0.0f, 2.0f, 0.0f));
}

TEST_F(TransformTweens, WobbleAddsToTheCurrentLocalRotationAndStaysThere) {
  // A card stuck in a turned target: tilt by 10 degrees about x over 0.8 s, one yoyo loop.
  SceneObject& target = scene.CreateObject("Target");
  target.GetTransform().SetLocalEulerAngles({0.0f, 45.0f, 0.0f});
  object.SetParent(&target, false);
  transform.SetLocalEulerAngles({20.0f, 30.0f, 40.0f});
  bool overshot = false;
  // Relative degrees are added to the start angles: 20 + 10 = 30 about x, with y and z unchanged.
  const Quaternion end = FromEuler({30.0f, 30.0f, 40.0f});
  Tween wobble = LocalRotate(transform, {10.0f, 0.0f, 0.0f}, 0.8f)
                     .SetRelative()
                     .SetLoops(1, LoopType::Yoyo)
                     .SetEase(*EaseFromNumber(25));
  // 0.8 s is 48 frames, so this loop stops one short of the end.
  for (int frame = 0; frame < 47; ++frame) {
    Frames(1);
    const Vector3 euler = transform.LocalEulerAngles();
    // At t = 0.8 the curve stands at about 1.0039, which is 30.04 degrees; the margin of 0.01
    // keeps rounding from counting as a swing.
    overshot = overshot || euler.x > 30.01f;
    EXPECT_NEAR(euler.y, 30.0f, 1e-2f);
    EXPECT_NEAR(euler.z, 40.0f, 1e-2f);
  }
  EXPECT_TRUE(overshot) << "in-out elastic swings past the end";
  Frames(1);
  EXPECT_FALSE(wobble.IsActive());
  EXPECT_LT(AngleBetween(transform.LocalRotation(), end), 1e-2f);
  // A single yoyo loop has no way back, so the tilt has to hold after the tween is gone.
  Frames(30);
  EXPECT_LT(AngleBetween(transform.LocalRotation(), end), 1e-2f);
}

TEST_F(TransformTweens, RotationsTakeTheShortestArcOrEveryDegree) {
  struct Case {
    const char* name;
    RotateMode mode;
    bool relative;
    Vector3 degrees;
    // From 10 to 350 the short way is -20 degrees, with 0 at the middle; the Euler way is +340,
    // with 180 at the middle.
    float midwayYaw;
    float endYaw;
  };
  // All start at a yaw of 10 degrees.
  const Case cases[] = {
      {"shortest to 350 goes back through 0", RotateMode::Shortest, false, {0, 350, 0}, 0, 350},
      {"Euler to 350 goes forward through 180", RotateMode::Euler, false, {0, 350, 0}, 180, 350},
      {"shortest by a whole turn stays", RotateMode::Shortest, true, {0, 360, 0}, 10, 10},
      {"Euler by a whole turn spins once", RotateMode::Euler, true, {0, 360, 0}, 190, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case's tween has finished by now, so nothing else turns the object after this
    // reset.
    transform.SetLocalEulerAngles({0.0f, 10.0f, 0.0f});
    LocalRotate(transform, c.degrees, 1.0f, c.mode).SetRelative(c.relative).SetEase(Ease::Linear);
    Frames(30);
    // Compares rotations and not angles, so a yaw of 370 counts as 10.
    EXPECT_LT(AngleBetween(transform.LocalRotation(), FromEuler({0, c.midwayYaw, 0})), 1e-2f);
    Frames(30);
    EXPECT_LT(AngleBetween(transform.LocalRotation(), FromEuler({0, c.endYaw, 0})), 1e-2f);
  }
}

TEST_F(TransformTweens, UniformScalePunchReturnsToTheTemplateScale) {
  // A pop: grow to 1 and shrink back over two yoyo legs of 0.7 s.
  transform.SetLocalScale({0.2f, 0.4f, 0.6f});
  bool done = false;
  ScaleTo(transform, 1.0f, 0.7f).SetLoops(2, LoopType::Yoyo).SetEase(Ease::InOutQuart).OnComplete([&] { done = true; });
  Frames(42);
  ExpectNear(transform.LocalScale(), Vector3(1.0f), 1e-3f);
  // Each leg is 42 frames, 84 in all; this stops at frame 83 to show that completion comes only
  // after the second leg.
  Frames(41);
  EXPECT_FALSE(done);
  Frames(1);
  EXPECT_TRUE(done);
  // Each axis goes back to its own start value, exactly, although all three shared the end value
  // 1.
  EXPECT_EQ(transform.LocalScale(), Vector3(0.2f, 0.4f, 0.6f));
}

TEST_F(TransformTweens, StopSilentlyWhenTheObjectIsDestroyed) {
  // Destroying a parent takes the child's transform with it; every tween on it must let go.
  SceneObject& parent = scene.CreateObject("Parent");
  object.SetParent(&parent);
  bool completed = false;
  MoveX(transform, 5.0f, 1.0f).OnComplete([&] { completed = true; });
  LocalRotate(transform, {0, 90, 0}, 1.0f).OnComplete([&] { completed = true; });
  ScaleTo(parent.GetTransform(), 2.0f, 1.0f).OnComplete([&] { completed = true; });
  Frames(10);
  Destroy(parent);
  // Longer than the 50 frames the tweens had left, so one that survived would have completed and
  // set the flag. The count alone could not tell a stopped tween from a finished one.
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(TweenManager::Current().ActiveCount(), 0u);
}

}  // namespace
