#include "platform/media/camera.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/media/virtual_camera.h"
#include "platform/ui/screen.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A 90-degree field of view: at depth d the screen spans 2d high and 2d x aspect wide, so the
// pixel of a point is easy to work out by hand. Screen 1080 x 1920, aspect 0.5625.
class CameraTest : public RuntimeTest {
protected:
  CameraTest() {
    Screen::Reset();
    camera.fieldOfView = 90.0f;
    camera.nearClipPlane = 0.5f;
  }
  Screen::Scope screen;
  Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
};

struct ProjectionCase {
  const char* name;
  Vector3 cameraPosition;
  Vector3 cameraEuler;
  Vector3 world;
  Vector3 screen;  // pixels and depth
};
void PrintTo(const ProjectionCase& c, std::ostream* os) { *os << c.name; }

class CameraProjectionTest : public CameraTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(CameraProjectionTest, ProjectsAndUnprojectsKnownPoints) {
  const ProjectionCase& c = GetParam();
  camera.GetTransform().SetPosition(c.cameraPosition);
  camera.GetTransform().SetEulerAngles(c.cameraEuler);
  ExpectNear(camera.WorldToScreenPoint(c.world), c.screen);
  ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world);
  // The ray through the pixel passes through the point.
  const Ray ray = camera.ScreenPointToRay({c.screen.x, c.screen.y});
  EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
  const float along = glm::dot(c.world - ray.origin, ray.direction);
  ExpectNear(ray.GetPoint(along), c.world);
}

// Depth 10: the screen spans y -10..10 (0..1920 px) and x -5.625..5.625 (0..1080 px).
INSTANTIATE_TEST_SUITE_P(
    Points, CameraProjectionTest,
    ::testing::Values(ProjectionCase{"CentreAhead", {0, 0, 0}, {0, 0, 0}, {0, 0, 10}, {540, 960, 10}},
                      ProjectionCase{"TopRightCorner", {0, 0, 0}, {0, 0, 0}, {5.625f, 10, 10}, {1080, 1920, 10}},
                      ProjectionCase{"LowerLeftQuarter", {0, 0, 0}, {0, 0, 0}, {-2.8125f, -5, 10}, {270, 480, 10}},
                      ProjectionCase{"FartherPointsMoveLess", {0, 0, 0}, {0, 0, 0}, {2.8125f, 0, 20}, {675, 960, 20}},
                      ProjectionCase{"MovedCamera", {1, 2, -3}, {0, 0, 0}, {1, 12, 7}, {540, 1920, 10}},
                      // Turned 90 degrees about y it looks along +x, and its right is -z.
                      ProjectionCase{"TurnedCamera", {0, 5, -10}, {0, 90, 0}, {10, 5, -15.625f}, {1080, 960, 10}},
                      // Tilted 90 degrees down about x it looks along -y, and its up is +z.
                      ProjectionCase{"LookingDown", {0, 10, 0}, {90, 0, 0}, {0, 0, 10}, {540, 1920, 10}}),
    [](const ::testing::TestParamInfo<ProjectionCase>& param) { return std::string(param.param.name); });

TEST_F(CameraTest, AxesFollowTheObject) {
  camera.GetTransform().SetEulerAngles({0, 90, 0});
  ExpectNear(camera.Forward(), {1, 0, 0});
  ExpectNear(camera.Right(), {0, 0, -1});
  ExpectNear(camera.Up(), {0, 1, 0});
}

TEST_F(CameraTest, APointBehindTheCameraHasANegativeDepth) { EXPECT_LT(camera.WorldToScreenPoint({0, 0, -5}).z, 0.0f); }

TEST_F(CameraTest, TheRayStartsOnTheNearPlane) {
  const Ray ray = camera.ScreenPointToRay({540, 960});
  ExpectNear(ray.origin, {0, 0, 0.5f});
  ExpectNear(ray.direction, {0, 0, 1});
}

TEST_F(CameraTest, AspectFollowsTheScreenUntilSet) {
  EXPECT_FLOAT_EQ(camera.Aspect(), 1080.0f / 1920.0f);
  Screen::SetSize(1080, 2340);
  EXPECT_FLOAT_EQ(camera.Aspect(), 1080.0f / 2340.0f);
  camera.SetAspect(0.5f);
  Screen::SetSize(1920, 1080);
  EXPECT_FLOAT_EQ(camera.Aspect(), 0.5f);
  // A forced aspect changes what lands where: at depth 10 the half width is now 5.
  Screen::SetSize(1080, 1920);
  ExpectNear(camera.WorldToScreenPoint({5, 0, 10}), {1080, 960, 10});
  camera.ResetAspect();
  EXPECT_FLOAT_EQ(camera.Aspect(), 1080.0f / 1920.0f);
}

TEST_F(CameraTest, TheMainCameraIsTheTaggedOneElseTheFirstLive) {
  Camera& other = scene.CreateObject("Other").AddComponent<Camera>();
  Frames(1);
  EXPECT_EQ(Camera::Main(), &camera);
  other.GetSceneObject().SetTag(Camera::MainCameraTag);
  EXPECT_EQ(Camera::Main(), &other);
  other.GetSceneObject().SetActive(false);
  EXPECT_EQ(Camera::Main(), &camera);
  camera.SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

// The live cameras are listed as they are enabled; the main one still goes by lookup order.
TEST_F(CameraTest, TheMainCameraGoesByLookupOrderNotByWhenItWasEnabled) {
  camera.SetEnabled(false);
  SceneObject& holder = scene.CreateObject("Holder");
  SceneObject& late = holder.CreateChild("Late");
  late.SetActive(false);
  Camera& lateCamera = late.AddComponent<Camera>();
  Camera& early = scene.CreateObject("Early").AddComponent<Camera>();
  Frames(1);
  late.SetActive(true);  // enabled after Early, but earlier in the scene
  EXPECT_EQ(Camera::Main(), &lateCamera);
  Camera& elsewhere = runtime.Scenes().CreateScene("Second").CreateObject("Tagged").AddComponent<Camera>();
  elsewhere.GetSceneObject().SetTag(Camera::MainCameraTag);
  EXPECT_EQ(Camera::Main(), &elsewhere);
  early.GetSceneObject().SetTag(Camera::MainCameraTag);
  EXPECT_EQ(Camera::Main(), &early);  // its scene was loaded first
  Destroy(early.GetSceneObject());
  Frames(1);
  EXPECT_EQ(Camera::Main(), &elsewhere);
}

// A rig of two virtual cameras over the main camera.
class VirtualCameraTest : public CameraTest {
protected:
  VirtualCameraTest() {
    near.GetTransform().SetEulerAngles({20, 0, 0});
    near.offset = {0, 2, -5};
    near.priority = 10;
    far.offset = {0, 10, -20};
    far.priority = 5;
    near.SetFollow(&target.GetTransform());
    far.SetFollow(&target.GetTransform());
    target.GetTransform().SetPosition({1, 0, 4});
  }
  SceneObject& target = scene.CreateObject("Card");
  VirtualCamera& near = scene.CreateObject("Near").AddComponent<VirtualCamera>();
  VirtualCamera& far = scene.CreateObject("Far").AddComponent<VirtualCamera>();
  Vector3 MainPosition() const { return camera.GetTransform().Position(); }
};

TEST_F(VirtualCameraTest, TheMainCameraTakesThePoseOfTheFollowingCamera) {
  Frames(1);
  ExpectNear(MainPosition(), {1, 2, -1});
  EXPECT_LT(AngleBetween(camera.GetTransform().Rotation(), FromEuler({20, 0, 0})), 0.01f);
  target.GetTransform().SetPosition({3, 0, 0});
  Frames(1);
  ExpectNear(MainPosition(), {3, 2, -5});
}

TEST_F(VirtualCameraTest, TheHighestPriorityDrivesAndTheLatestEnabledWinsATie) {
  Frames(1);
  EXPECT_EQ(VirtualCamera::Active(), &near);
  far.SetPriority(20);
  Frames(1);
  EXPECT_EQ(VirtualCamera::Active(), &far);
  ExpectNear(MainPosition(), {1, 10, -16});
  far.SetEnabled(false);
  Frames(1);
  EXPECT_EQ(VirtualCamera::Active(), &near);
  ExpectNear(MainPosition(), {1, 2, -1});
  // Equal priorities: the one enabled last drives.
  far.SetPriority(10);
  far.SetEnabled(true);
  Frames(1);
  EXPECT_EQ(VirtualCamera::Active(), &far);
}

TEST_F(VirtualCameraTest, DampingClosesTheGapExponentiallyInGameTime) {
  near.damping = 0.5f;
  near.GetTransform().SetPosition({1, 2, -1});  // on its spot
  Frames(1);
  target.GetTransform().SetPosition({1, 0, 14});  // 10 units on
  Frames(60);                                     // one second: e^-2 of the gap is left
  EXPECT_NEAR(MainPosition().z, 9.0f - 10.0f * std::exp(-2.0f), 1e-3f);
  // Slowed time slows the approach.
  runtime.GetClock().timeScale = 0.0;
  const Vector3 held = MainPosition();
  Frames(10);
  ExpectNear(MainPosition(), held);
}

TEST_F(VirtualCameraTest, ACameraWhoseTargetIsGoneStaysWhereItIs) {
  Frames(1);
  Destroy(target);
  Frames(2);
  ExpectNear(MainPosition(), {1, 2, -1});
  EXPECT_EQ(near.Follow(), nullptr);
}

}  // namespace
