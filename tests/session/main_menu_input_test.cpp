#include "session/main_menu_input.h"

#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using BraskGame::GameManager;

namespace {

class StartScreen : public TestSupport::RuntimeTest {
protected:
  StartScreen() {
    manager.onGameStarted = &started;
    started.Subscribe([this](const Engine::Rx::Unit&) { ++starts; });
  }

  MainMenuInput& AddStartScreen(const char* name) {
    auto& input = scene.CreateObject(name).AddComponent<MainMenuInput>();
    input.gameManager = &manager;
    return input;
  }
  void Touch() {
    Engine::Input::Current().QueueFingerDown({100.0f, 200.0f});
    Engine::Input::Current().QueueFingerUp({100.0f, 200.0f});
    Frames(1);
  }

  Corvane::GameEvent started{"OnGameStarted"};
  GameManager manager{"GameManager"};
  int starts = 0;
};

TEST_F(StartScreen, EveryFingerDownWhileEnabledStartsTheSessionAndNoneAfterwards) {
  MainMenuInput& input = AddStartScreen("StartScreen");
  Touch();
  Touch();
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(manager.IsGameStarted());

  input.SetEnabled(false);
  Touch();
  EXPECT_EQ(starts, 2);

  input.SetEnabled(true);
  Touch();
  EXPECT_EQ(starts, 3) << "enabling again listens again";

  input.GetSceneObject().SetActive(false);
  Touch();
  EXPECT_EQ(starts, 3) << "a hidden start screen does not listen";
}

TEST_F(StartScreen, TwoEnabledStartScreensBothStartOnOneTouch) {
  AddStartScreen("First");
  AddStartScreen("Second");
  Touch();
  EXPECT_EQ(starts, 2);
}

TEST_F(StartScreen, ADestroyedStartScreenNoLongerListens) {
  MainMenuInput& input = AddStartScreen("StartScreen");
  Engine::Destroy(input.GetSceneObject());
  Frames(1);
  Touch();
  EXPECT_EQ(starts, 0);
}

}  // namespace
