/*
 * Checks an on-screen stick that turns a finger's offset from its centre into a direction of
 * length at most one. The fixture lays the stick out on a canvas, and tests queue finger events,
 * run a frame and read the direction. A finger has to go down inside the area to take the stick,
 * and it holds it until it is released or the stick is switched off.
 */
#include "platform/input/joystick.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/input/taps.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

// A 400 x 400 stick centred at (300, 300) on a 1080 x 1920 screen: a reach of 200 pixels.
class JoystickTest : public RuntimeTest {
protected:
  JoystickTest() {
    Screen::Reset();
    root.AddComponent<Canvas>();
    RectTransform& rect = stickObject.AddComponent<RectTransform>();
    // Both anchors in the bottom-left corner make the anchored position plain pixels from there,
    // the same space the finger positions use.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = {300, 300};
    rect.sizeDelta = {400, 400};
    // A frame has to pass before the tests send fingers to the new stick.
    Frames(1);
  }
  Vector2 After(Vector2 down, std::optional<Vector2> move = std::nullopt, int finger = 0) {
    // Down and move are queued together, so one frame handles both and the direction read is the
    // one after the move.
    input.QueueFingerDown(down, finger);
    if (move) input.QueueFingerMove(*move, finger);
    Frames(1);
    return stick.Direction();
  }
  Screen::Scope screen;
  Input& input = Input::Current();
  SceneObject& root = scene.CreateObject("Canvas");
  SceneObject& stickObject = root.CreateChild("Stick");
  Joystick& stick = stickObject.AddComponent<Joystick>();
};

TEST_F(JoystickTest, DeflectsByTheFingersOffsetWithinLengthOneAndADeadZone) {
  // Offsets are divided by the reach of 200: (-60, -80) gives (-0.3, -0.4). Past the reach the
  // direction is kept and the length cut to one: (600, 800) gives (3, 4), of length 5, and so
  // (0.6, 0.8). Just past the dead zone 20 / 200 stays 0.1, so the range is not stretched to start
  // from zero there. The area ends at x = 500, so a finger down at 600 does not take the stick
  // even when it moves to the centre.
  const struct {
    const char* name;
    Vector2 down;
    std::optional<Vector2> move;
    Vector2 expected;
  } cases[] = {
      {"Centre", {300, 300}, std::nullopt, {0, 0}},
      {"HalfRight", {300, 300}, Vector2{400, 300}, {0.5f, 0}},
      {"FullUp", {300, 300}, Vector2{300, 500}, {0, 1}},
      {"Diagonal", {300, 300}, Vector2{240, 220}, {-0.3f, -0.4f}},
      {"PastTheReachIsClamped", {300, 300}, Vector2{300, 900}, {0, 1}},
      {"PastTheReachDiagonally", {300, 300}, Vector2{900, 1100}, {0.6f, 0.8f}},
      {"InsideTheDeadZone", {300, 300}, Vector2{315, 310}, {0, 0}},  // length 0.09
      {"JustPastTheDeadZone", {300, 300}, Vector2{320, 300}, {0.1f, 0}},
      {"DownOffCentre", {450, 300}, std::nullopt, {0.75f, 0}},
      {"DownOutsideIsIgnored", {600, 300}, Vector2{300, 300}, {0, 0}},
  };
  for (const auto& c : cases) {
    const Vector2 got = After(c.down, c.move);
    EXPECT_NEAR(got.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(got.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(stick.Horizontal(), c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(stick.Vertical(), c.expected.y, 1e-5f) << c.name;
    // Releasing where the finger last was leaves the stick free, so the next row can take it
    // again.
    input.QueueFingerUp(c.move.value_or(c.down));
    Frames(1);
    EXPECT_EQ(stick.Direction(), Vector2(0.0f)) << c.name << ": back to rest on release";
  }
}

TEST_F(JoystickTest, OnlyTheFingerThatTookItMovesIt) {
  After({300, 300}, Vector2{400, 300});
  // A second finger inside the area, then moving, changes nothing.
  After({300, 300}, Vector2{300, 500}, 1);
  EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
  EXPECT_NEAR(stick.Vertical(), 0.0f, 1e-5f);
  input.QueueFingerUp({300, 500}, 1);
  Frames(1);
  EXPECT_TRUE(stick.IsHeld()) << "the other finger's release leaves it held";
  // Finger 0 still steers: 200 pixels below the centre is a full -1.
  input.QueueFingerMove({300, 100});
  Frames(1);
  EXPECT_NEAR(stick.Vertical(), -1.0f, 1e-5f);
}

TEST_F(JoystickTest, SwitchingItOffLetsItGo) {
  After({300, 300}, Vector2{500, 300});
  EXPECT_NEAR(stick.Horizontal(), 1.0f, 1e-5f);
  stick.SetEnabled(false);
  // Letting go happens inside the call, with no frame in between.
  EXPECT_EQ(stick.Direction(), Vector2(0.0f));
  EXPECT_FALSE(stick.IsHeld());
  stick.SetEnabled(true);
  // Finger 0 has not been released, so this is a move without a new down, and that alone must not
  // take the stick.
  input.QueueFingerMove({300, 500});
  Frames(1);
  EXPECT_EQ(stick.Direction(), Vector2(0.0f)) << "a finger that was down before does not take it back";
}

TEST_F(JoystickTest, TakesTapsSoTheyDoNotReachWhatLiesBelow) {
  const std::optional<Tap> tap = Taps::Current().HitTest({300, 300});
  ASSERT_TRUE(tap.has_value());
  EXPECT_EQ(tap->hit, &stickObject);
  // The point lies on the canvas but outside the stick's area, so the tap is left for whatever is
  // below.
  EXPECT_FALSE(Taps::Current().HitTest({600, 300}).has_value());
}

}  // namespace
