/*
 * Checks that a finger going down starts the game through the manager while a start screen is
 * enabled, and that a finger on an interface button does not. Touches are queued on the current
 * input and handled when a frame runs; the manager then raises its channel, and a subscriber
 * counts the starts. The tests compare that count after the screen is disabled, hidden, doubled or
 * destroyed, and for touches at several places on a canvas.
 */
#include "session/main_menu_input.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_label.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using BraskGame::GameManager;

namespace {

class StartScreen : public TestSupport::RuntimeTest {
protected:
  StartScreen() {
    // The other three channels stay unset, as these tests only ever start the game.
    manager.onGameStarted = &started;
    started.Subscribe([this](const Engine::Rx::Unit&) { ++starts; });
  }

  MainMenuInput& AddStartScreen(const char* name) {
    auto& input = scene.CreateObject(name).AddComponent<MainMenuInput>();
    input.gameManager = &manager;
    return input;
  }
  // Down and up are queued together and handled in one frame, so the next call is a new finger
  // down and not a held one. Without the frame nothing would react yet.
  void Touch(Engine::Vector2 at = {100.0f, 200.0f}) {
    Engine::Input::Current().QueueFingerDown(at);
    Engine::Input::Current().QueueFingerUp(at);
    Frames(1);
  }
  // An element of the canvas, anchored at its bottom-left corner, 200 x 100 around `centre`.
  Engine::SceneObject& AddElement(Engine::SceneObject& parent, const char* name, Engine::Vector2 centre) {
    Engine::SceneObject& element = scene.CreateObject(name);
    element.SetParent(&parent);
    Engine::RectTransform& rect = element.AddComponent<Engine::RectTransform>();
    // With both anchors on one point, sizeDelta is the element's full size and does not depend on
    // the parent's.
    rect.anchorMin = rect.anchorMax = {0.0f, 0.0f};
    rect.anchoredPosition = centre;
    rect.sizeDelta = {200.0f, 100.0f};
    return element;
  }

  Corvane::GameEvent started{"OnGameStarted"};
  GameManager manager{"GameManager"};
  int starts = 0;
};

TEST_F(StartScreen, EveryFingerDownWhileEnabledStartsTheSessionAndNoneAfterwards) {
  MainMenuInput& input = AddStartScreen("StartScreen");
  Touch();
  Touch();
  // The second touch counts although the game has already started: neither the start screen nor
  // the manager filters repeats.
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(manager.IsGameStarted());

  input.SetEnabled(false);
  Touch();
  EXPECT_EQ(starts, 2);

  input.SetEnabled(true);
  Touch();
  EXPECT_EQ(starts, 3) << "enabling again listens again";

  // The component itself stays enabled here; deactivating its object is enough to stop it
  // listening.
  input.GetSceneObject().SetActive(false);
  Touch();
  EXPECT_EQ(starts, 3) << "a hidden start screen does not listen";
}

// A finger on a button of the interface (or on its caption) only presses the button; anywhere
// else, a plain image that takes taps included, it starts the session.
TEST_F(StartScreen, AFingerOnAnInterfaceButtonDoesNotStartTheSession) {
  // The screen is process-wide state, so it is reset before positions are used and again at the
  // end for the tests that follow.
  Engine::Screen::Reset();
  Engine::SceneObject& canvas = scene.CreateObject("Interface");
  canvas.AddComponent<Engine::Canvas>();
  canvas.AddComponent<Engine::RectTransform>();
  Engine::SceneObject& button = AddElement(canvas, "Switch", {200.0f, 200.0f});
  button.AddComponent<Engine::Image>();
  button.AddComponent<Engine::Button>();
  // The position counts from the button's bottom-left corner. The button spans 100 to 300 by 150
  // to 250, so (100, 50) inside it is (200, 200) on the canvas, and the caption covers the button
  // exactly.
  Engine::SceneObject& caption = AddElement(button, "Caption", {100.0f, 50.0f});
  caption.AddComponent<Engine::TextLabel>().text = "Sound: On";
  // An image without a button, spanning 500 to 700 by 150 to 250. It shows that being over an
  // element is not enough to hold back the start.
  AddElement(canvas, "Badge", {600.0f, 200.0f}).AddComponent<Engine::Image>();
  AddStartScreen("StartScreen");
  Frames(1);

  const struct {
    const char* where;
    Engine::Vector2 at;
    int starts;
  } cases[] = {
      {"on the button", {130.0f, 170.0f}, 0},
      {"on the button's caption", {200.0f, 200.0f}, 0},
      {"on an image without a button", {600.0f, 200.0f}, 1},
      {"on no element", {900.0f, 1500.0f}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // Each case counts from zero, so the expected number is that of its own touch.
    starts = 0;
    Touch(c.at);
    EXPECT_EQ(starts, c.starts);
  }
  Engine::Screen::Reset();
}

// Start screens do not claim a touch for themselves: each one calls the shared manager, so one
// finger raises the channel twice.
TEST_F(StartScreen, TwoEnabledStartScreensBothStartOnOneTouch) {
  AddStartScreen("First");
  AddStartScreen("Second");
  Touch();
  EXPECT_EQ(starts, 2);
}

TEST_F(StartScreen, ADestroyedStartScreenNoLongerListens) {
  MainMenuInput& input = AddStartScreen("StartScreen");
  Engine::Destroy(input.GetSceneObject());
  // Lets the destruction take effect before the touch is queued.
  Frames(1);
  Touch();
  EXPECT_EQ(starts, 0);
}

}  // namespace
