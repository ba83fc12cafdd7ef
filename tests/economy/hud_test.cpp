/*
 * Checks three pieces of on-screen text: the balance counter, the level label and a small text
 * wrapper. The counter reads the wallet when it is activated and then looks again once per frame,
 * so a test changes the wallet, runs a frame and reads the label. The level label is filled when
 * its panel is enabled and otherwise stays as it is. Labels live on objects of their own, which
 * lets a test destroy a counter and still read what it last showed.
 */
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "economy/currency.h"
#include "economy/currency_popup.h"
#include "economy/in_game_panel.h"
#include "economy/text.h"
#include "levels/game_level_system.h"
#include "levels/level.h"
#include "platform/store/save_store.h"
#include "platform/ui/text_label.h"
#include "support/runtime_fixture.h"

using Framework::Game::Currency::Currency;
using GameAssets::Scripts::Level::GameLevelSystem;
using GameAssets::Scripts::UI::CurrencyPopup;
using GameAssets::Scripts::UI::InGamePanel;

namespace {

class Hud : public TestSupport::RuntimeTest {
protected:
  Hud() {
    GameLevelSystem::SubLevel chapter;
    chapter.levels.emplace_back(&first);
    chapter.levels.emplace_back(&second);
    levels.levels.push_back(chapter);
    // The store is empty, so loading leaves the running number and the balance at 0, and the
    // labels start as "Level 1" and "0".
    levels.OnLoaded();
    wallet.OnLoaded();
  }

  Engine::TextLabel& Label(const char* name) { return scene.CreateObject(name).AddComponent<Engine::TextLabel>(); }

  CurrencyPopup& AddCounter(Engine::TextLabel& label) {
    Engine::SceneObject& object = scene.CreateObject("Counter");
    // Activation is the moment the counter first reads the wallet and fills its label, so both
    // have to be set before it.
    object.SetActive(false);
    auto& counter = object.AddComponent<CurrencyPopup>();
    counter.currency = &wallet;
    counter.currencyText = &label;
    object.SetActive(true);
    return counter;
  }

  InGamePanel& AddPanel(Engine::TextLabel& label) {
    Engine::SceneObject& object = scene.CreateObject("Panel");
    object.SetActive(false);
    auto& panel = object.AddComponent<InGamePanel>();
    panel.levelText = &label;
    panel.gameLevelSystem = &levels;
    // The label is written during this call, which is why tests can read it without running a
    // frame.
    object.SetActive(true);
    return panel;
  }

  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
  BraskFramework::Game::LevelSystem::Level first{"Level1"};
  BraskFramework::Game::LevelSystem::Level second{"Level2"};
  GameLevelSystem levels{"LevelSystem"};
  Currency wallet{"Currency"};
};

TEST_F(Hud, TheCounterShowsTheBalanceInPlainDigits) {
  struct Case {
    std::int32_t balance;
    std::string shown;
  };
  // The digits are shown without separators for thousands. The smallest int is included because
  // its size has no positive counterpart in 32 bits, which breaks formatting that negates the
  // number first.
  const Case cases[] = {{1234, "1234"},
                        {-5, "-5"},
                        {0, "0"},
                        {1000000, "1000000"},
                        {std::numeric_limits<std::int32_t>::min(), "-2147483648"}};
  Engine::TextLabel& label = Label("CoinText");
  AddCounter(label);
  for (const Case& c : cases) {
    wallet.SetCurrency(c.balance);
    // The counter notices a new balance on its next look, so a frame has to pass before the label
    // is read.
    Frames(1);
    EXPECT_EQ(label.text, c.shown);
  }
}

TEST_F(Hud, TheCounterShowsTheBalanceAtOnceThenPollsOncePerFrame) {
  wallet.SetCurrency(40);
  Engine::TextLabel& label = Label("CoinText");
  AddCounter(label);
  EXPECT_EQ(label.text, "40") << "filled when created";

  int changes = 0;
  std::string last = label.text;
  // Counts frames in which the text differs from the frame before, not changes of the wallet.
  const auto countFrame = [&] {
    Frames(1);
    if (label.text != last) ++changes;
    last = label.text;
  };
  // 40 + 5 + 7 = 52: the two changes fall between two looks, so 45 is not shown and the label
  // changes once.
  wallet.AddCurrency(5);
  wallet.AddCurrency(7);
  EXPECT_EQ(label.text, "40") << "the counter does not listen to the wallet's channels";
  countFrame();
  EXPECT_EQ(label.text, "52");
  EXPECT_EQ(changes, 1);

  wallet.SetCurrency(60);
  wallet.SetCurrency(52);  // back to what the counter last saw: nothing to show
  // A marker that the counter would overwrite if it wrote its text again. Its survival shows that
  // the counter compares balances and leaves an unchanged one alone.
  label.text = "touched";
  countFrame();
  EXPECT_EQ(label.text, "touched");
}

TEST_F(Hud, TheCounterStopsWatchingWithItsObject) {
  Engine::TextLabel& label = Label("CoinText");
  CurrencyPopup& counter = AddCounter(label);
  runtime.Destroy(counter.GetSceneObject());
  // This frame gives the destruction time to take effect before the wallet changes.
  Frames(1);
  wallet.SetCurrency(9);
  Frames(2);
  // The label still has the text from activation, so the new balance of 9 did not reach it.
  EXPECT_EQ(label.text, "0");
}

TEST_F(Hud, ACounterRemovedFromItsObjectIsNotReachedByItsWatch) {
  Engine::TextLabel& label = Label("CoinText");
  CurrencyPopup& counter = AddCounter(label);
  // Here the component goes while its object stays, so a watch tied to the object's life alone
  // would go on and use a counter that no longer exists.
  runtime.Destroy(counter);
  Frames(1);
  wallet.SetCurrency(9);
  Frames(2);
  EXPECT_EQ(label.text, "0");
}

TEST_F(Hud, TheLevelLabelIsFilledOnlyWhenEnabled) {
  Engine::TextLabel& label = Label("LevelText");
  InGamePanel& panel = AddPanel(label);
  // The player sees the running number plus one, so a stored 0 is "Level 1".
  EXPECT_EQ(label.text, "Level 1");

  levels.ProceedToNextLevel();
  Frames(1);
  EXPECT_EQ(label.text, "Level 1") << "not refreshed while it stays enabled";
  // Switching the component off and on refills the label. The cases below do the same through the
  // whole object, so both ways are covered.
  panel.SetEnabled(false);
  panel.SetEnabled(true);
  EXPECT_EQ(label.text, "Level 2");

  struct Case {
    std::int32_t running;
    std::string shown;
  };
  // The last case adds one to the largest int and expects 2147483648, so the sum has to be made in
  // a wider type. Negative numbers are shifted in the same way: -5 becomes "Level -4".
  const Case cases[] = {{-1, "Level 0"},
                        {-5, "Level -4"},
                        {41, "Level 42"},
                        {std::numeric_limits<std::int32_t>::max(), "Level 2147483648"}};
  for (const Case& c : cases) {
    store->SetInt("virtualLevel", c.running);
    // The level system takes the number from the store when loaded, and the panel reads the level
    // system when enabled, so the order here matters.
    levels.OnLoaded();
    panel.GetSceneObject().SetActive(false);
    panel.GetSceneObject().SetActive(true);
    EXPECT_EQ(label.text, c.shown);
  }
}

TEST_F(Hud, TextSetsNumbersAsDigitsAndStringsUnchanged) {
  Engine::TextLabel& label = Label("Text");
  auto& text = label.GetSceneObject().AddComponent<BraskFramework::Game::UI::Text>();
  text.text = &label;
  text.SetText(-42);
  EXPECT_EQ(label.text, "-42");
  // Braces and the percent sign come out untouched, so the string is not used as a format pattern.
  text.SetText(std::string("x {0} 10%"));
  EXPECT_EQ(label.text, "x {0} 10%");
  text.SetText(1234567);
  EXPECT_EQ(label.text, "1234567");
}

}  // namespace
