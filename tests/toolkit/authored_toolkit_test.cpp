/*
 * Writes a small project to disk, starts it, runs a third of a second of frames and checks the
 * resulting scene state. The random choice is never predicted: the checks accept either outcome,
 * or leave only one possible.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "support/authored_game.h"
#include "toolkit_support.h"

using namespace Engine;

namespace {

using AuthoredToolkit = TestSupport::AuthoredGameTest;

// The toolkit as authors use it: everything wired in files, nothing in code. A StartAfter raises
// a GameEventRaiser whose response raises a channel, which a random proxy and a text raiser hear.
TEST_F(AuthoredToolkit, SceneFilesWireRaisersAndProxiesTogether) {
  assets.Write("project.json", R"({"scenes": ["Game"]})");
  assets.Write("data/OnHint.json", R"({"type": "GameEvent"})");
  // "#" refers to an object by its id, with the component type after the slash, and "@OnHint" to
  // the event file above, so renaming either means changing its references too.
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "starter", "components": [{"type": "StartAfter", "delay": 0.1,
      "delayedResponse": [{"target": "#raiser/GameEventRaiser", "call": "Raise"}]}]},
    {"id": "raiser", "components": [{"type": "GameEventRaiser",
      "onHappened": [{"target": "@OnHint", "call": "Raise"}]}]},
    {"id": "proxy", "components": [{"type": "RandomGameEventProxy", "gameEvent": "@OnHint", "raiseOnce": true,
      "onGameEventTriggered": [{"target": "#left", "call": "SetActive", "args": [false]},
                               {"target": "#right", "call": "SetActive", "args": [false]}]}]},
    {"id": "left", "name": "Left"},
    {"id": "right", "name": "Right"},
    {"id": "label", "name": "Label", "components": [{"type": "ToolkitTestLabel"}]},
    {"id": "hint", "components": [{"type": "RandomTextEventRaiser", "gameEvent": "@OnHint",
      "randomTexts": ["Swipe to throw"], "uiTextField": "#label/ToolkitTestLabel"}]}
  ]})");
  // A fatal failure inside the helper returns only from the helper; this wrapper ends the test as
  // well, before the frames run.
  ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
  // 20 frames of 1/60 s make about 0.33 s, well past the 0.1 s delay.
  for (int frame = 0; frame < 20; ++frame) Runtime().Frame(1.0 / 60.0);
  Scene* game = Runtime().Scenes().GetSceneByName("Game");
  ASSERT_NE(game, nullptr);
  const bool leftOff = !game->FindObject("Left")->ActiveSelf();
  const bool rightOff = !game->FindObject("Right")->ActiveSelf();
  // If neither response ran both flags are false, and if both ran both are true, so inequality
  // rules out each case.
  EXPECT_NE(leftOff, rightOff) << "exactly one of the two responses ran";
  // With a single entry in randomTexts, the random pick can only give this text.
  EXPECT_EQ(game->FindObject("Label")->GetComponent<ToolkitTests::TestLabel>()->text, "Swipe to throw");
}

}  // namespace
