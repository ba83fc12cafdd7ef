/*
 * Checks that a panel follows the screen's safe rectangle through its anchors, and that a camera
 * takes a shared aspect value once. The fixture puts one panel and its fitter on a 1080 x 2340
 * screen; the tests change the global Screen, run frames and compare the anchors, which are
 * fractions of the screen size. Since Screen outlives a test, the fixture resets it before and
 * after.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/media/camera.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "presentation/camera_aspect_setter.h"
#include "presentation/safe_area.h"
#include "signals/base_variable.h"
#include "support/runtime_fixture.h"

namespace {

using AppAssets::Scripts::SafeArea;
using Engine::Rect;
using Engine::Screen;
using Engine::Vector2;

class ScreenFitting : public TestSupport::RuntimeTest {
protected:
  ScreenFitting() {
    Screen::Reset();
    Screen::SetSize(1080, 2340);
    Engine::SceneObject& object = scene.CreateObject("panel");
    panel = &object.AddComponent<Engine::RectTransform>();
    fitter = &object.AddComponent<SafeArea>();
  }
  ~ScreenFitting() override { Screen::Reset(); }

  void ExpectAnchors(Vector2 min, Vector2 max) {
    EXPECT_FLOAT_EQ(panel->anchorMin.x, min.x);
    EXPECT_FLOAT_EQ(panel->anchorMin.y, min.y);
    EXPECT_FLOAT_EQ(panel->anchorMax.x, max.x);
    EXPECT_FLOAT_EQ(panel->anchorMax.y, max.y);
  }
  // Marks the anchors so that a refit shows.
  void Mark() {
    panel->SetAnchorMin(Vector2(0.25f));
    panel->SetAnchorMax(Vector2(0.75f));
  }

  Engine::RectTransform* panel = nullptr;
  SafeArea* fitter = nullptr;
};

TEST_F(ScreenFitting, FitsThePanelToEachNewSafeRectangleWithinAFrameAndBack) {
  struct Step {
    Rect safe;
    Vector2 min;
    Vector2 max;
  };
  // Rectangles are x, y, width, height: {0, 100, 1080, 2140} gives a lower anchor of 100 / 2340 =
  // 0.043 and an upper one of (100 + 2140) / 2340 = 0.957.
  const Step steps[] = {
      {{0, 0, 1080, 2340}, {0, 0}, {1, 1}},
      {{0, 100, 1080, 2140}, {0, 100.0f / 2340.0f}, {1, 2240.0f / 2340.0f}},
      {{60, 0, 960, 2340}, {60.0f / 1080.0f, 0}, {1020.0f / 1080.0f, 1}},
      {{0, 0, 1080, 2340}, {0, 0}, {1, 1}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.safe.y + step.safe.x);
    Screen::SetSafeArea(step.safe);
    Frames(1);
    ExpectAnchors(step.min, step.max);
  }
  // The offsets stay as authored.
  EXPECT_EQ(panel->sizeDelta, Vector2(100.0f));
}

TEST_F(ScreenFitting, AScreenSizeChangeWithTheSameSafeRectangleDoesNotRefit) {
  Screen::SetSafeArea({0, 100, 1080, 2140});
  Frames(1);
  // A refit after the size change would move the anchors off these marks, so finding them
  // unchanged shows that a new size alone does not trigger one.
  Mark();
  Screen::SetSize(2340, 1080);
  Frames(2);
  ExpectAnchors(Vector2(0.25f), Vector2(0.75f));
}

TEST_F(ScreenFitting, StopKeepsTheLastAnchorsAndStartChecksAgain) {
  Frames(1);
  ExpectAnchors({0, 0}, {1, 1});
  fitter->Stop();
  Screen::SetSafeArea({0, 100, 1080, 2140});
  Frames(2);
  ExpectAnchors({0, 0}, {1, 1});
  fitter->Start();
  fitter->Start();  // a second start replaces the check
  Frames(1);
  ExpectAnchors({0, 100.0f / 2340.0f}, {1, 2240.0f / 2340.0f});
}

TEST_F(ScreenFitting, TheCameraTakesTheSharedAspectOnceWhenCreated) {
  Corvane::FloatVariable aspect("Aspect");
  aspect.Value(0.5f);
  Engine::SceneObject& object = scene.CreateObject("camera");
  // Kept inactive while the aspect is assigned, as the setter reads it once when the object is
  // activated; the 2.0 set later no longer reaches the camera.
  object.SetActive(false);
  Engine::Camera& camera = object.AddComponent<Engine::Camera>();
  object.AddComponent<BraskFramework::Game::AspectSetter::CameraAspectSetter>().aspect = &aspect;
  object.SetActive(true);
  EXPECT_FLOAT_EQ(camera.Aspect(), 0.5f);
  aspect.Value(2.0f);
  Frames(1);
  EXPECT_FLOAT_EQ(camera.Aspect(), 0.5f);
}

}  // namespace
