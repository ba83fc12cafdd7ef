// The random text raiser on the interface's own labels: the engine's text label and the game's
// Text, which takes a number or a string.
#include <gtest/gtest.h>

#include "economy/text.h"
#include "platform/core/scene_object.h"
#include "platform/ui/text_label.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"
#include "toolkit/label_text.h"
#include "toolkit/random_proxies.h"

namespace {

using EventRaisers::EngineCallbacks::RandomTextEventRaiser;

using ToolkitLabels = TestSupport::RuntimeTest;

TEST_F(ToolkitLabels, TheRandomTextReachesATextLabelAndTheGamesText) {
  Corvane::GameEvent channel("OnShow");
  Engine::TextLabel& rich = scene.CreateObject("rich").AddComponent<Engine::TextLabel>();
  Engine::SceneObject& plainObject = scene.CreateObject("plain");
  Engine::TextLabel& plain = plainObject.AddComponent<Engine::TextLabel>();
  auto& text = plainObject.AddComponent<BraskFramework::Game::UI::Text>();
  // The game's Text is given the plain label to write through, which is why the check below reads
  // plain.text and not a field of Text.
  text.text = &plain;
  Engine::SceneObject& object = scene.CreateObject("raiser");
  // The object stays inactive while the raiser is added and filled in, so the raiser first becomes
  // active with its channel, texts and both labels set. Activating it must come before Raise.
  object.SetActive(false);
  auto& raiser = object.AddComponent<RandomTextEventRaiser>();
  // With a single entry the random pick has one possible outcome, so the test needs no seed.
  raiser.randomTexts = {"<b>Nice</b> throw"};
  raiser.gameEvent = &channel;
  raiser.richTextField = &rich;
  raiser.uiTextField = &text;
  object.SetActive(true);
  channel.Raise();
  EXPECT_EQ(rich.text, "<b>Nice</b> throw");
  EXPECT_EQ(plain.text, "<b>Nice</b> throw");
  EXPECT_TRUE(Toolkit::TakesLabelText(rich));
  EXPECT_TRUE(Toolkit::TakesLabelText(text));
}

}  // namespace
