// The committed interface templates in a scene: the coin counter and the level label read the
// committed wallet and level system, and the coin burst flies its coins to the counter.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "economy/currency.h"
#include "economy/currency_movement_handler.h"
#include "platform/assets/asset_database.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/save_store.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "support/authored_game.h"

namespace {

using AppAssets::Scripts::CurrencyMovementHandler;

using HudTemplate = TestSupport::AuthoredGameTest;

TEST_F(HudTemplate, TheCountersShowTheSaveAndTheBurstComesBackToThePool) {
  // The committed assets go in before the scene below is written; the other way round,
  // overwrite_existing would put the committed Game scene, if there is one, back over the test's
  // own.
  std::filesystem::copy(CARDDUEL_SOURCE_DIR "/assets", assets.Root(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The two buttons call the same SetText on the same Text, one with the number -7 and one with a
  // string, so the argument's type alone tells the calls apart.
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "world", "name": "World"},
    {"id": "hud", "template": "CoinHud"},
    {"id": "hint", "template": "TutorialHint", "parent": "#hud", "active": false},
    {"id": "caption", "name": "WinAmount", "components": [{"type": "TextLabel"}, {"type": "Text", "text": "#caption/TextLabel"}]},
    {"id": "number", "name": "NumberButton", "components": [{"type": "Button",
      "onClick": [{"target": "#caption/Text", "call": "SetText", "args": [-7]}]}]},
    {"id": "words", "name": "WordsButton", "components": [{"type": "Button",
      "onClick": [{"target": "#caption/Text", "call": "SetText", "args": ["+10 coins"]}]}]}
  ]})");

  App::GameHostSettings settings;
  // The saved level counts from zero and the label from one: a virtualLevel of 4 is shown as
  // "Level 5".
  settings.startingSave = {{"currency", 1234}, {"virtualLevel", 4}};
  ASSERT_NO_FATAL_FAILURE(StartAuthoredGame(std::move(settings)));
  Runtime().Frame(1.0 / 60.0);
  Engine::Scene* game = Runtime().Scenes().GetSceneByName("Game");
  ASSERT_NE(game, nullptr);

  // Gives an empty string both for a missing object and for one without a TextLabel, so a broken
  // template fails the comparison instead of dereferencing null.
  const auto label = [&](const char* name) -> std::string {
    Engine::SceneObject* object = game->FindObject(name);
    return object && object->GetComponent<Engine::TextLabel>() ? object->GetComponent<Engine::TextLabel>()->text : "";
  };
  EXPECT_EQ(label("CoinText"), "1234");
  EXPECT_EQ(label("LevelLabel"), "Level 5");

  // The wallet is looked up by asset name among the loaded assets. The dynamic_cast gives null if
  // an asset of that name has another type, which the assertion below catches before the pointer
  // is used.
  Framework::Game::Currency::Currency* wallet = nullptr;
  for (Engine::DataAsset* asset : database.Assets()) {
    if (asset->Name() == "Currency") wallet = dynamic_cast<Framework::Game::Currency::Currency*>(asset);
  }
  ASSERT_NE(wallet, nullptr);
  wallet->AddCurrency(10);
  // The counter is read after one more frame: 1234 + 10 = 1244.
  Runtime().Frame(1.0 / 60.0);
  EXPECT_EQ(label("CoinText"), "1244");

  CurrencyMovementHandler* handler = CurrencyMovementHandler::Instance.Get();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->FreeCoins(), 100u);
  // The counter sits top right on the phone screen, inside its edges.
  EXPECT_GT(handler->TargetPosition().x, 540.0f);
  EXPECT_LT(handler->TargetPosition().x, 1080.0f);
  // Together the bounds put the target in the right half and the top 320 pixels of a 1080 x 1920
  // screen, with y growing upwards.
  EXPECT_GT(handler->TargetPosition().y, 1600.0f);
  EXPECT_LT(handler->TargetPosition().y, 1920.0f);
  // Scene wiring reaches both forms of Text.SetText by the arguments it gives.
  game->FindObject("NumberButton")->GetComponent<Engine::Button>()->Click();
  // Read with no frame in between, so the click has to change the label at once.
  EXPECT_EQ(label("WinAmount"), "-7");
  game->FindObject("WordsButton")->GetComponent<Engine::Button>()->Click();
  EXPECT_EQ(label("WinAmount"), "+10 coins");

  handler->AddCoins({540.0f, 900.0f, 0.0f}, 10);
  // Coins leave the pool within the call itself, before a frame runs: 100 - 10 = 90.
  EXPECT_EQ(handler->FreeCoins(), 90u);
  // Sixty frames of 1/60 s make one second, by which time all ten coins have to be back.
  for (int frame = 0; frame < 60; ++frame) Runtime().Frame(1.0 / 60.0);
  EXPECT_EQ(handler->FreeCoins(), 100u);
}

}  // namespace
