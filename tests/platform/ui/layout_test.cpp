#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

void ExpectRect(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-2f);
  EXPECT_NEAR(actual.y, expected.y, 1e-2f);
  EXPECT_NEAR(actual.width, expected.width, 1e-2f);
  EXPECT_NEAR(actual.height, expected.height, 1e-2f);
}

RectTransform& Element(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                       Vector2 anchoredPosition, Vector2 sizeDelta) {
  RectTransform& rect = parent.CreateChild(name).AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.pivot = pivot;
  rect.anchoredPosition = anchoredPosition;
  rect.sizeDelta = sizeDelta;
  return rect;
}

// A phone interface: a canvas scaled from 1080 x 1920 by width, a panel stretched over it with
// margins, a badge in the panel's top-right corner, a bar along its bottom centre, and a
// centred box in the badge.
class LayoutTest : public RuntimeTest {
protected:
  LayoutTest() {
    Screen::Reset();
    canvasObject.AddComponent<RectTransform>();
    panel.SetOffsetMin({10, 20});
    panel.SetOffsetMax({-30, -40});
  }
  Screen::Scope screen;
  SceneObject& canvasObject = scene.CreateObject("Canvas");
  Canvas& canvas = canvasObject.AddComponent<Canvas>();
  RectTransform& panel = Element(canvasObject, "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  RectTransform& badge = Element(panel.GetSceneObject(), "Badge", {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
  RectTransform& bar = Element(panel.GetSceneObject(), "Bar", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {400, 60});
  RectTransform& box =
      Element(badge.GetSceneObject(), "Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50});
};

struct ScreenCase {
  const char* name;
  int width;
  int height;
  float match;
  float scale;
  Rect panel, badge, bar, box;  // in screen pixels
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class LayoutScreenTest : public LayoutTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(LayoutScreenTest, AnchorsPlaceElementsOnEveryScreen) {
  const ScreenCase& c = GetParam();
  Screen::SetSize(c.width, c.height);
  canvas.matchWidthOrHeight = c.match;
  EXPECT_NEAR(canvas.ScaleFactor(), c.scale, 1e-4f);
  canvas.Layout();
  ExpectRect(panel.LaidOutScreenRect(), c.panel);
  ExpectRect(badge.LaidOutScreenRect(), c.badge);
  ExpectRect(bar.LaidOutScreenRect(), c.bar);
  ExpectRect(box.LaidOutScreenRect(), c.box);
  // Worked out on its own, an element lands where the layout put it.
  ExpectRect(box.ScreenRect(), c.box);
}

// Canvas units: panel (10, 20)..(W-30, H-40); badge 200 x 100 at 20 from the panel's top right;
// bar 400 x 60 on the panel's bottom centre; box 50 x 50 in the badge's centre.
INSTANTIATE_TEST_SUITE_P(
    Screens, LayoutScreenTest,
    ::testing::Values(ScreenCase{"Reference",
                                 1080,
                                 1920,
                                 0.0f,
                                 1.0f,
                                 {10, 20, 1040, 1860},
                                 {830, 1760, 200, 100},
                                 {330, 20, 400, 60},
                                 {905, 1785, 50, 50}},
                      // Taller phone, scaled by width: the same widths, more height.
                      ScreenCase{"TallByWidth",
                                 1080,
                                 2340,
                                 0.0f,
                                 1.0f,
                                 {10, 20, 1040, 2280},
                                 {830, 2180, 200, 100},
                                 {330, 20, 400, 60},
                                 {905, 2205, 50, 50}},
                      // Larger phone of the same shape: everything 4/3 the size.
                      ScreenCase{"LargerByWidth",
                                 1440,
                                 2560,
                                 0.0f,
                                 4.0f / 3.0f,
                                 {13.3333f, 26.6667f, 1386.6667f, 2480},
                                 {1106.6667f, 2346.6667f, 266.6667f, 133.3333f},
                                 {440, 26.6667f, 533.3333f, 80},
                                 {1206.6667f, 2380, 66.6667f, 66.6667f}},
                      // Taller phone scaled by height: 2340 / 1920 = 1.21875, the canvas 886.15 units wide.
                      ScreenCase{"TallByHeight",
                                 1080,
                                 2340,
                                 1.0f,
                                 1.21875f,
                                 {12.1875f, 24.375f, 1031.25f, 2266.875f},
                                 {775.3125f, 2145, 243.75f, 121.875f},
                                 {284.0625f, 24.375f, 487.5f, 73.125f},
                                 {866.7188f, 2175.4688f, 60.9375f, 60.9375f}}),
    [](const ::testing::TestParamInfo<ScreenCase>& param) { return std::string(param.param.name); });

TEST_F(LayoutTest, MatchBetweenWidthAndHeightBlendsOnALogScale) {
  Screen::SetSize(1080, 2340);
  canvas.matchWidthOrHeight = 0.5f;
  EXPECT_NEAR(canvas.ScaleFactor(), std::sqrt(1.21875f), 1e-5f);
  canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas.scaleFactor = 2.0f;
  EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
  ExpectRect(canvas.CanvasRect(), {0, 0, 540, 1170});
}

// A panel fitted to the safe rectangle the way the game's safe-area fitter does: its anchors are
// the safe rectangle over the screen size, its offsets zero.
TEST_F(LayoutTest, APanelAnchoredToTheSafeAreaSpansItExactly) {
  Screen::SetSize(1080, 2340);
  Screen::SetSafeArea({0, 100, 1080, 2140});
  const Rect safe = Screen::SafeArea();
  RectTransform& fitted = Element(canvasObject, "Safe", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  fitted.SetAnchorMin({safe.x / 1080.0f, safe.y / 2340.0f});
  fitted.SetAnchorMax({(safe.x + safe.width) / 1080.0f, (safe.y + safe.height) / 2340.0f});
  RectTransform& top = Element(fitted.GetSceneObject(), "Top", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 120});
  canvas.Layout();
  ExpectRect(fitted.LaidOutScreenRect(), {0, 100, 1080, 2140});
  ExpectRect(top.LaidOutScreenRect(), {0, 2120, 1080, 120});
  // The safe rectangle stays as set when the size changes, as a device reports the two apart.
  Screen::SetSize(1080, 2400);
  ExpectRect(Screen::SafeArea(), {0, 100, 1080, 2140});
  Screen::ClearSafeArea();
  ExpectRect(Screen::SafeArea(), {0, 0, 1080, 2400});
}

TEST_F(LayoutTest, OffsetsMoveOneCornerAndKeepTheOther) {
  RectTransform& rect = Element(canvasObject, "R", {0, 0}, {0, 0}, {0.25f, 0.75f}, {100, 100}, {80, 40});
  const Vector2 max = rect.OffsetMax();
  rect.SetOffsetMin({0, 0});
  EXPECT_EQ(rect.OffsetMax(), max);
  EXPECT_EQ(rect.OffsetMin(), Vector2(0, 0));
  ExpectRect(rect.CanvasRect(), {0, 0, max.x, max.y});
}

TEST_F(LayoutTest, HiddenPanelsAreLeftOutOfTheLayout) {
  canvas.Layout();
  EXPECT_THAT(canvas.DrawList(),
              ::testing::ElementsAre(canvasObject.GetComponent<RectTransform>(), &panel, &badge, &box, &bar));
  badge.GetSceneObject().SetActive(false);
  canvas.Layout();
  EXPECT_THAT(canvas.DrawList(), ::testing::ElementsAre(canvasObject.GetComponent<RectTransform>(), &panel, &bar));
}

TEST_F(LayoutTest, AnElementOnNoCanvasHasNoRectangle) {
  SceneObject& loose = scene.CreateObject("Loose");
  RectTransform& rect = loose.AddComponent<RectTransform>();
  EXPECT_EQ(rect.GetCanvas(), nullptr);
  ExpectRect(rect.ScreenRect(), {});
}

}  // namespace
