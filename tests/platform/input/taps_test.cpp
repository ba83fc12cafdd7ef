#include "platform/input/taps.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/media/camera.h"
#include "platform/trace/trace.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using TestSupport::CallLog;
using TestSupport::RuntimeTest;

namespace {

// Notes every tap its object receives.
class TapNote final : public Component, public TapHandler {
public:
  explicit TapNote(CallLog& log) : _log(log) {}
  void OnTap(const Tap& tap) override {
    _log.lines.push_back(GetSceneObject().Name() +
                         (tap.via == Tap::Via::Interface ? " via interface" : " via collider"));
  }

private:
  CallLog& _log;
};

// An interface over a 3D scene. Screen 1080 x 1920, canvas at scale 1.
//   canvas "Hud" (sort 0): "Panel" 600 x 600 in the middle (an image), holding "Back" and "Front",
//     two overlapping 200 x 200 images (Front drawn later), and "Label" (a label that takes no taps)
//     over Front; "Button" 200 x 100 at the bottom left (an image with a button) with a child
//     "Caption" that takes taps but has no handler.
//   canvas "Popup" (sort 1, listed first): "Dialog" 300 x 300 at the top.
//   A collider object "Target" that the fake physics ray meets below the middle of the screen.
class TapTest : public RuntimeTest {
protected:
  TapTest() {
    Screen::Reset();
    SceneObject& popupRoot = scene.CreateObject("Popup");
    popupRoot.AddComponent<Canvas>().sortOrder = 1;
    Box(popupRoot, "Dialog", {540, 1700}, {300, 300}).AddComponent<Image>();

    SceneObject& hud = scene.CreateObject("Hud");
    hud.AddComponent<Canvas>();
    panel = &Box(hud, "Panel", {540, 960}, {600, 600});
    panel->AddComponent<Image>();
    panel->AddComponent<TapNote>(log);
    SceneObject& back = Box(*panel, "Back", {-50, 0}, {200, 200}, {0.5f, 0.5f});
    back.AddComponent<Image>();
    back.AddComponent<TapNote>(log);
    SceneObject& front = Box(*panel, "Front", {50, 0}, {200, 200}, {0.5f, 0.5f});
    front.AddComponent<Image>();
    front.AddComponent<TapNote>(log);
    Box(front, "Label", {0, 0}, {100, 50}, {0.5f, 0.5f}).AddComponent<TextLabel>().text = "Go";
    SceneObject& buttonObject = Box(hud, "Button", {150, 100}, {200, 100});
    buttonObject.AddComponent<Image>();
    button = &buttonObject.AddComponent<Button>();
    button->onClick.AddListener(Callback<>([this] { log.lines.push_back("Button clicked"); }));
    Box(buttonObject, "Caption", {0, 0}, {200, 100}, {0.5f, 0.5f}).AddComponent<TextLabel>().tapTarget = true;

    SceneObject& cameraObject = scene.CreateObject("Camera");
    cameraObject.AddComponent<Camera>();
    target = &scene.CreateObject("Target");
    target->AddComponent<TapNote>(log);
    taps.SetRayCaster([this](const Ray& ray, float maxDistance) -> std::optional<TapRayHit> {
      EXPECT_GT(maxDistance, 999.0f) << "as far as the camera sees";
      rays.push_back(ray);
      if (ray.direction.y > 0.0f) return std::nullopt;  // only the lower half of the view meets it
      return TapRayHit{target, ray.GetPoint(10.0f), 10.0f};
    });
    Frames(1);
  }

  // A child element of `size` whose centre is at `position` from the parent's anchor point.
  SceneObject& Box(SceneObject& parent, const char* name, Vector2 position, Vector2 size,
                   Vector2 anchor = {0.0f, 0.0f}) {
    SceneObject& object = parent.CreateChild(name);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return object;
  }

  std::string HitName(Vector2 point) {
    const std::optional<Tap> tap = taps.HitTest(point);
    if (!tap) return "nothing";
    return tap->hit->Name() + (tap->via == Tap::Via::Interface ? "" : " (collider)");
  }

  Screen::Scope screen;
  Taps& taps = Taps::Current();
  Input& input = Input::Current();
  SceneObject* panel = nullptr;
  SceneObject* target = nullptr;
  Button* button = nullptr;
  std::vector<Ray> rays;
};

TEST_F(TapTest, HitsTheTopMostInterfaceElementThenColliders) {
  const struct {
    Vector2 point;
    const char* hit;
  } cases[] = {
      {{540, 960}, "Front"},              // Front is drawn over Back; the label over it takes no taps
      {{400, 960}, "Back"},               // only Back is there
      {{540, 1200}, "Panel"},             // a child's parent is below it
      {{540, 1700}, "Dialog"},            // the higher canvas is on top
      {{150, 100}, "Caption"},            // the caption takes taps; its button gets them (below)
      {{540, 300}, "Target (collider)"},  // no interface there: the camera ray
      {{540, 1500}, "nothing"},           // no interface, and the ray misses
  };
  for (const auto& c : cases) EXPECT_EQ(HitName(c.point), c.hit) << c.point.x << "," << c.point.y;
  // The ray for the collider went through the tapped pixel from the main camera.
  ASSERT_FALSE(rays.empty());
  EXPECT_LT(rays.front().direction.y, 0.0f);
}

TEST_F(TapTest, HiddenPanelsAndTransparentImagesLetTapsThrough) {
  panel->SetActive(false);
  EXPECT_EQ(HitName({540, 1200}), "nothing") << "the ray goes up and misses";
  EXPECT_EQ(HitName({540, 700}), "Target (collider)");
  panel->SetActive(true);
  panel->GetComponent<Image>()->tapTarget = false;
  panel->GetComponent<TapNote>()->SetEnabled(false);
  EXPECT_EQ(HitName({540, 700}), "Target (collider)");
}

TEST_F(TapTest, ATapGoesToTheHandlersOfTheHitObjectOrItsNearestAncestorWithAny) {
  input.QueueTap({540, 960});
  input.QueueTap({150, 100});  // the caption has no handler: its button takes the tap
  input.QueueTap({540, 300});
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Front via interface", "Button clicked", "Target via collider"));
  log.Clear();
  button->SetInteractable(false);
  input.QueueTap({150, 100});
  Frames(1);
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST_F(TapTest, OnlyAShortPressInPlaceIsATap) {
  struct Case {
    const char* name;
    Vector2 up;
    std::vector<Vector2> moves;
    int framesHeld;
    bool tap;
  };
  const Case cases[] = {
      {"InPlace", {540, 960}, {}, 0, true},       {"SmallSlip", {560, 970}, {}, 5, true},
      {"TooFar", {540, 1000}, {}, 0, false},      {"AwayAndBack", {540, 960}, {{540, 1100}}, 2, false},
      {"HeldTooLong", {540, 960}, {}, 31, false},  // over half a second
  };
  for (const Case& c : cases) {
    log.Clear();
    input.QueueFingerDown({540, 960});
    Frames(1);
    for (Vector2 move : c.moves) input.QueueFingerMove(move);
    Frames(c.framesHeld);
    input.QueueFingerUp(c.up);
    Frames(1);
    EXPECT_EQ(log.lines.size(), c.tap ? 1u : 0u) << c.name;
  }
}

TEST_F(TapTest, EachTapIsTracedBeforeItsHandlersRun) {
  std::ostringstream out;
  {
    TraceSession session(out);
    input.QueueTap({540, 960});
    input.QueueTap({540, 1500});
    Frames(1);
  }
  EXPECT_THAT(out.str(),
              ::testing::HasSubstr(
                  R"("kind":"input.tap","finger":0,"position":[540,960],"via":"interface","object":"Front","id":"")"));
  EXPECT_THAT(
      out.str(),
      ::testing::HasSubstr(R"("kind":"input.tap","finger":0,"position":[540,1500],"via":"none","object":"","id":"")"));
}

}  // namespace
