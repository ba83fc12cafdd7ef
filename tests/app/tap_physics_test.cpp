#include "app/tap_physics.h"

#include <optional>

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/tap_handler.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/media/camera.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/runtime_fixture.h"

namespace App {
namespace {

using namespace Engine;

class LastTap final : public Component, public TapHandler {
public:
  void OnTap(const Tap& tap) override { last = tap; }
  std::optional<Tap> last;
};

// A camera at the origin looking along +z at a 2-unit crate 10 units away, and an interface
// button in the lower left of the screen.
class TapPhysicsTest : public TestSupport::RuntimeTest {
protected:
  TapPhysicsTest() {
    Screen::Reset();
    scene.CreateObject("Camera").AddComponent<Camera>();
    crate.GetTransform().SetPosition({0, 0, 10});
    crate.AddComponent<BoxCollider>().SetSize({2, 2, 2});
    hud.AddComponent<Canvas>();
    RectTransform& rect = button.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = {150, 150};
    rect.sizeDelta = {300, 300};
    button.AddComponent<Image>();
    ConnectTapsToPhysics();
    Frames(1);
  }
  Screen::Scope screen;
  SceneObject& crate = scene.CreateObject("Crate");
  LastTap& crateTaps = crate.AddComponent<LastTap>();
  SceneObject& hud = scene.CreateObject("Hud");
  SceneObject& button = hud.CreateChild("Button");
  LastTap& buttonTaps = button.AddComponent<LastTap>();
};

TEST_F(TapPhysicsTest, TapsReachCollidersThroughTheMainCameraUnlessTheInterfaceIsOnTop) {
  Input::Current().QueueTap({540, 960});
  Frames(1);
  ASSERT_TRUE(crateTaps.last.has_value());
  EXPECT_EQ(crateTaps.last->via, Tap::Via::Collider);
  EXPECT_EQ(crateTaps.last->hit, &crate);
  EXPECT_NEAR(crateTaps.last->worldPoint.z, 9.0f, 1e-3f) << "where the ray meets the crate's near face";

  // Moved under the button, the crate is hidden by it.
  crateTaps.last.reset();
  crate.GetTransform().SetPosition(Camera::Main()->ScreenToWorldPoint({150, 150, 10}));
  Frames(1);
  Input::Current().QueueTap({150, 150});
  Frames(1);
  EXPECT_FALSE(crateTaps.last.has_value());
  ASSERT_TRUE(buttonTaps.last.has_value());
  EXPECT_EQ(buttonTaps.last->via, Tap::Via::Interface);

  // Without the button's image the tap goes through to the crate.
  button.SetActive(false);
  Input::Current().QueueTap({150, 150});
  Frames(1);
  ASSERT_TRUE(crateTaps.last.has_value());
  EXPECT_EQ(crateTaps.last->via, Tap::Via::Collider);
}

}  // namespace
}  // namespace App
