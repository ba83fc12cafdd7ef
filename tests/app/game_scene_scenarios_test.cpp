// Whole levels played through the committed "Game" scene and levels, with the seed fixed: the
// start tap, the player's three scoring swipes to a win and the win panel's button on to level 2;
// and the opponent's three hits to a loss and the lose panel's retry. The checks pick the lines
// that matter out of the trace, in order, rather than comparing whole traces.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "app/save_command.h"
#include "support/authored_run.h"

namespace App {
namespace {

using TestSupport::TraceLine;
using ::testing::HasSubstr;

class GameSceneScenario : public TestSupport::AuthoredRunTest {
protected:
  void Run(const std::string& script, const std::string& seconds, const std::vector<std::string>& more = {},
           const std::optional<std::string>& save = std::nullopt) {
    RunWithSeed(script, seconds, "5", more, save);
  }
};

// Each swipe points at the board as the camera shows it at that moment (the camera follows the
// newest card), so all three are direct throws.
constexpr const char* WinningScript = R"([
  {"at": 0.3, "tap": [540, 960]},
  {"at": 0.6, "fingerDown": [540, 200]}, {"at": 0.7, "fingerUp": [540, 670]},
  {"at": 2.5, "fingerDown": [540, 200]}, {"at": 2.6, "fingerUp": [540, 1000]},
  {"at": 4.5, "fingerDown": [540, 200]}, {"at": 4.6, "fingerUp": [540, 935]},
  {"at": 8, "tap": "#nextButton"}
])";

TEST_F(GameSceneScenario, ThreeDirectThrowsWinAndTheWinPanelMovesOnToTheNextLevel) {
  Run(WinningScript, "10");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Kind("script.error").size(), 0u);

  const auto started = Kind("channel.raise", Raise("events/OnGameStarted"));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].frame, 18) << "the start tap starts the session";
  const auto report = Kind("analytics.start");
  ASSERT_EQ(report.size(), 1u);
  EXPECT_THAT(report[0].text, HasSubstr(R"("level":"Level0")"));

  // The opponent waits at least its 0.1 s random delay and level 1's 1.6 s interval.
  const auto aiThrows = Kind("card.throw", R"("owner":"AI")");
  ASSERT_FALSE(aiThrows.empty());
  EXPECT_GE(aiThrows[0].frame, started[0].frame + 6 + 96);

  const auto fingerUps = Kind("input", "fingerUp");
  const auto releases = Kind("anim.event", R"("call":"RaiseThrowEvent")");
  const auto throws = Kind("card.throw", R"("owner":"Player")");
  ASSERT_EQ(fingerUps.size(), 5u) << "the start tap, three swipes and the win panel's button";
  ASSERT_EQ(releases.size(), 3u) << "the start tap throws nothing";
  ASSERT_EQ(throws.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(throws[i].text);
    EXPECT_THAT(throws[i].text, HasSubstr(R"("type":"direct")"));
    EXPECT_EQ(throws[i].frame, releases[i].frame) << "the card leaves at the release frame";
    EXPECT_GT(releases[i].frame, fingerUps[i + 1].frame);
  }

  // The first card cuts each ordinary part it enters once, one frame later, and sticks in the board.
  const auto firstBase = Kind("card.hit", R"("base":true)");
  ASSERT_EQ(firstBase.size(), 3u + Kind("card.hit", R"("owner":"AI","part":"Board")").size());
  std::vector<std::string> cut;
  for (const TraceLine& hit : Kind("card.hit", R"("base":false)")) {
    if (hit.frame > firstBase[0].frame || hit.text.find("_Negative") != std::string::npos ||
        hit.text.find("_Positive") != std::string::npos)
      continue;
    const std::string part = hit.text.substr(hit.text.find("\"part\":\"") + 8);
    const std::string name = part.substr(0, part.find('"'));
    cut.push_back(name);
    const auto requests = Kind("slice.request", "\"object\":\"" + name + "\"");
    ASSERT_EQ(requests.size(), 1u) << name << " is cut once";
    EXPECT_EQ(requests[0].frame, hit.frame + 1) << name;
    EXPECT_EQ(Kind("slice.result", "\"object\":\"" + name + "\",\"sliced\":true").size(), 1u) << name;
  }
  EXPECT_THAT(cut, ::testing::ElementsAre("BottleA", "CrateB2"));
  EXPECT_THAT(firstBase[0].text, HasSubstr(R"("owner":"Player","part":"Board")"));
  const auto splashes = Kind("effect.play", R"("effect":"splash")");
  const auto pops = Kind("effect.play", R"("effect":"pop")");
  ASSERT_EQ(pops.size(), 2u) << "the player's first two scoring hits pop, the decisive one does not";
  EXPECT_EQ(pops[0].frame, firstBase[0].frame);
  EXPECT_TRUE(std::any_of(splashes.begin(), splashes.end(),
                          [&](const TraceLine& line) { return line.frame == firstBase[0].frame; }));
  const auto heavy = Kind("haptic.play", "HeavyImpact");
  ASSERT_FALSE(heavy.empty());
  EXPECT_EQ(heavy[0].frame, firstBase[0].frame);
  const auto walks = Kind("character.line", R"("character":"Player")");
  ASSERT_EQ(walks.size(), 2u);
  EXPECT_THAT(walks[0].text, HasSubstr(R"("line":2)"));
  EXPECT_EQ(walks[0].frame, firstBase[0].frame);
  EXPECT_THAT(walks[1].text, HasSubstr(R"("line":3)"));

  // The third throw is the decisive one: slow motion from its release to the end of the session.
  const auto success = Kind("channel.raise", Raise("OnCardSuccess"));
  ASSERT_EQ(success.size(), 1u);
  EXPECT_EQ(success[0].frame, throws[2].frame);
  const auto slow = Kind("time.scale", R"("scale":0.3,"fixedStep":0.006)");
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].frame, success[0].frame);
  EXPECT_GT(slow[0].index, success[0].index);
  // The camera's success shot follows the slow motion, on the card just thrown.
  const auto shot = Kind("camera.shot", R"("shot":"success")");
  ASSERT_EQ(shot.size(), 1u);
  EXPECT_GT(shot[0].index, slow[0].index);
  EXPECT_EQ(shot[0].frame, success[0].frame);
  EXPECT_THAT(shot[0].text, HasSubstr(R"("follow":"PlayerCard")"));
  const auto won = Kind("channel.raise", Raise("events/OnGameWon"));
  const auto ended = Kind("channel.raise", Raise("events/OnGameEnded"));
  ASSERT_EQ(won.size(), 1u);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(Kind("channel.raise", Raise("events/OnGameLost")).size(), 0u);
  EXPECT_GT(won[0].index, shot[0].index);
  const auto backToNormal = After(Kind("camera.shot", R"("shot":"normal")"), won[0].index);
  EXPECT_TRUE(backToNormal.empty()) << "once the game has ended the rig keeps the success shot: "
                                    << backToNormal[0].text;
  EXPECT_GT(ended[0].index, won[0].index);
  const auto normal = After(Kind("time.scale", R"("scale":1,"fixedStep":0.02)"), ended[0].index);
  ASSERT_FALSE(normal.empty());
  EXPECT_EQ(normal[0].frame, ended[0].frame);
  const auto aiLate = After(Kind("card.throw", R"("owner":"AI")"), ended[0].index);
  EXPECT_TRUE(aiLate.empty()) << aiLate[0].text;

  // The win is reported under the level just played, and pays 10 coins (multiplier 1).
  const auto finish = Kind("analytics.finish");
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_THAT(finish[0].text, HasSubstr(R"("completed":true)"));
  EXPECT_THAT(finish[0].text, HasSubstr(R"("level":"Level0")"));
  const auto coins = After(Kind("channel.raise", Raise("events/OnCurrencyChanged")), ended[0].index);
  ASSERT_EQ(coins.size(), 1u);
  EXPECT_THAT(coins[0].text, HasSubstr(R"("payload":"10")"));
  // The coin burst flies from the board to the counter beside the credit; the wallet is credited
  // and stored once, and showing the coins reports nothing.
  const auto credited = After(Kind("store.set", R"("key":"currency")"), won[0].index);
  ASSERT_EQ(credited.size(), 1u);
  EXPECT_THAT(credited[0].text, HasSubstr(R"("value":10)"));
  // Ten coins fly to the counter, each for 0.55 to 0.8 game seconds, and all come back to the pool.
  const auto flying = After(Kind("coin.fly"), won[0].index);
  const auto arrived = After(Kind("coin.arrive"), won[0].index);
  ASSERT_EQ(flying.size(), 10u);
  ASSERT_EQ(arrived.size(), 10u);
  for (const TraceLine& coin : flying) {
    EXPECT_EQ(coin.frame, flying[0].frame) << "one burst";
    EXPECT_THAT(coin.text, HasSubstr(R"("to":[1002,1832,0])")) << "the centre of the counter's coin icon";
  }
  EXPECT_THAT(flying.back().text, HasSubstr(R"("free":90)"));
  EXPECT_GE(arrived.front().time - flying[0].time, 0.55);
  EXPECT_LE(arrived.back().time - flying[0].time, 0.8 + 1.0 / 60);
  EXPECT_THAT(arrived.back().text, HasSubstr(R"("free":100)"));
  EXPECT_TRUE(Kind("diagnostic").empty()) << Kind("diagnostic")[0].text;
  EXPECT_TRUE(Kind("log", R"("level":"error")").empty()) << Kind("log", R"("level":"error")")[0].text;

  const auto sounds = After(Kind("sound.play"), won[0].index);
  ASSERT_FALSE(sounds.empty());
  EXPECT_THAT(sounds[0].text, HasSubstr(R"("clip":"win")"));

  // The win panel's button: the position moves on, "Game" comes back with level 2 beside it.
  const auto saved = After(Kind("store.set", R"("key":"level")"), ended[0].index);
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_THAT(saved[0].text, HasSubstr(R"("value":1)"));
  const auto game = After(Kind("scene.load", R"("name":"Game","mode":"single")"), ended[0].index);
  const auto level2 = Kind("scene.load", R"("name":"Level2","mode":"additive")");
  ASSERT_EQ(game.size(), 1u);
  ASSERT_EQ(level2.size(), 1u);
  EXPECT_GT(level2[0].index, game[0].index);
  const auto loaded = After(Kind("channel.raise", Raise("events/OnNextLevelLoaded")), game[0].index);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_GT(loaded[0].index, level2[0].index);
}

TEST_F(GameSceneScenario, TheOpponentWinsWhileThePlayerWaitsAndRetryReplaysTheSameLevel) {
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 56, "tap": "#retryButton"}
  ])", "58");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Kind("script.error").size(), 0u);
  EXPECT_EQ(Kind("card.throw", R"("owner":"Player")").size(), 0u);

  const auto hits = Kind("card.hit", R"("owner":"AI","part":"Board","base":true)");
  const auto lost = Kind("channel.raise", Raise("events/OnGameLost"));
  const auto ended = Kind("channel.raise", Raise("events/OnGameEnded"));
  ASSERT_EQ(hits.size(), 3u);
  ASSERT_EQ(lost.size(), 1u);
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(lost[0].frame, hits[2].frame) << "the opponent's third hit decides";
  // Each hit is a card thrown for it: the i-th scoring hit follows at least i + 1 throws.
  const auto aiThrows = Kind("card.throw", R"("owner":"AI")");
  for (std::size_t i = 0; i < hits.size(); ++i) {
    ASSERT_GT(aiThrows.size(), i);
    EXPECT_GT(hits[i].index, aiThrows[i].index) << hits[i].text;
  }
  EXPECT_GT(ended[0].index, lost[0].index);
  EXPECT_EQ(Kind("channel.raise", Raise("events/OnGameWon")).size(), 0u);
  const auto walks = Kind("character.line", R"("character":"Opponent")");
  ASSERT_EQ(walks.size(), 2u);
  const auto finish = Kind("analytics.finish");
  ASSERT_EQ(finish.size(), 1u);
  EXPECT_THAT(finish[0].text, HasSubstr(R"("completed":false)"));
  EXPECT_THAT(finish[0].text, HasSubstr(R"("level":"Level0")"));
  EXPECT_TRUE(After(Kind("channel.raise", Raise("events/OnCurrencyChanged")), ended[0].index).empty())
      << "a loss pays nothing";
  const auto sounds = After(Kind("sound.play"), lost[0].index);
  ASSERT_FALSE(sounds.empty());
  EXPECT_THAT(sounds[0].text, HasSubstr(R"("clip":"lose")"));

  // Retry: "Game" comes back with the same level, and the saved position is left as it was.
  const auto game = After(Kind("scene.load", R"("name":"Game","mode":"single")"), ended[0].index);
  ASSERT_EQ(game.size(), 1u);
  const auto level1 = After(Kind("scene.load", R"("name":"Level1","mode":"additive")"), game[0].index);
  ASSERT_EQ(level1.size(), 1u);
  EXPECT_TRUE(Kind("scene.load", "Level2").empty());
  EXPECT_TRUE(After(Kind("store.set", R"("key":"level")"), ended[0].index).empty());
  EXPECT_TRUE(After(Kind("store.set", R"("key":"chapter")"), ended[0].index).empty());
  EXPECT_EQ(After(Kind("channel.raise", Raise("events/OnNextLevelLoaded")), game[0].index).size(), 1u);
}

// The opponent walks on towards the board on each scoring hit, holding its next card in its hand.
// On every level its last line keeps it clear of the board: only a thrown card scores.
TEST_F(GameSceneScenario, TheOpponentsCardInHandNeverScoresFromAnyOfItsLines) {
  const struct {
    const char* chapter;
    const char* level;
    const char* scene;
  } cases[] = {{"0", "0", "Level1"}, {"0", "1", "Level2"},  {"0", "2", "Level3"},  {"0", "3", "Level4"},
               {"1", "0", "Level5"}, {"1", "1", "Level6"},  {"1", "2", "Level7"},  {"1", "3", "Level8"},
               {"2", "0", "Level9"}, {"2", "1", "Level10"}, {"2", "2", "Level11"}, {"2", "3", "Level12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    lines.clear();
    const std::string save = scratch.File(std::string("walk-") + c.scene + ".db");
    std::ostringstream out, err;
    ASSERT_EQ(RunSaveCommand({"set", "chapter", c.chapter}, save, out, err), 0) << err.str();
    ASSERT_EQ(RunSaveCommand({"set", "level", c.level}, save, out, err), 0) << err.str();
    // No session: the opponent throws nothing, it only walks its two lines and stands on the last.
    Run(R"([
      {"at": 0.2, "call": "#opponent/Character.OnHitTarget"},
      {"at": 1.4, "call": "#opponent/Character.OnHitTarget"}
    ])", "4", {}, save);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Kind("scene.load", std::string("\"name\":\"") + c.scene + "\"").size(), 1u);
    ASSERT_EQ(Kind("character.line", R"("character":"Opponent","line":3)").size(), 1u);
    EXPECT_TRUE(Kind("card.hit").empty()) << Kind("card.hit")[0].text;
    EXPECT_TRUE(Kind("channel.raise", Raise("events/OnGameLost")).empty());
  }
}

// On level 3 the player can walk up to the board with the movement stick; the card in its hand
// still scores only when thrown. Here the player is put in front of the board, card in hand.
TEST_F(GameSceneScenario, ACardCarriedIntoTheBoardInThePlayersHandScoresNothing) {
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.6, "call": "#player/Transform.SetPosition", "args": [[0, 0, 19.8]]}
  ])", "1.5");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Kind("call").size(), 1u);
  EXPECT_TRUE(Kind("card.hit").empty()) << Kind("card.hit")[0].text;
  EXPECT_TRUE(Kind("character.line").empty()) << Kind("character.line")[0].text;
  EXPECT_TRUE(Kind("effect.play").empty()) << Kind("effect.play")[0].text;
}

// The start screen's two switches show their setting in their captions and flip it on each press.
// A finger that lands on one presses it and does not start play; a tap beside them still does.
TEST_F(GameSceneScenario, TheStartScreensSwitchesFlipTheirSettingsWithoutStartingPlay) {
  const struct {
    const char* button;
    const char* object;
    const char* key;
    const char* on;
    const char* off;
  } cases[] = {
      {"soundSwitch", "SoundSwitch", "sound-enabled", "Sound: On", "Sound: Off"},
      {"vibrateSwitch", "VibrateSwitch", "vibrate-enabled", "Vibration: On", "Vibration: Off"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    lines.clear();
    const std::string tap = std::string(R"("tap": "#)") + c.button + "\"";
    Run("[{\"at\": 0.2, " + tap + "}, {\"at\": 0.4, " + tap + R"(}, {"at": 0.6, "tap": [540, 960]}])", "1");
    ASSERT_FALSE(HasFatalFailure());
    const auto taps = Kind("input.tap", std::string("\"id\":\"") + c.button + "\"");
    ASSERT_EQ(taps.size(), 2u);
    const auto shown = Kind("switch.show", std::string("\"object\":\"") + c.object + "\"");
    ASSERT_EQ(shown.size(), 3u) << "at start and after each press";
    EXPECT_THAT(shown[0].text, HasSubstr(std::string("\"on\":true,\"caption\":\"") + c.on + "\""));
    EXPECT_THAT(shown[1].text, HasSubstr(std::string("\"on\":false,\"caption\":\"") + c.off + "\""));
    EXPECT_THAT(shown[2].text, HasSubstr(std::string("\"on\":true,\"caption\":\"") + c.on + "\""));
    const auto stored = After(Kind("store.set", std::string("\"key\":\"") + c.key + "\""), taps[0].index);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_THAT(stored[0].text, HasSubstr("\"value\":1"));
    EXPECT_THAT(stored[1].text, HasSubstr("\"value\":0"));
    EXPECT_GT(shown[1].index, stored[0].index);
    const auto started = Kind("channel.raise", Raise("events/OnGameStarted"));
    ASSERT_EQ(started.size(), 1u) << "only the tap beside the switches starts play";
    EXPECT_GT(started[0].index, shown[2].index);
  }
}

// A setting stored as off (1, or any other value but 0) shows as off on the start screen.
TEST_F(GameSceneScenario, TheStartScreensSwitchesShowAStoredOffAsOff) {
  const struct {
    const char* key;
    const char* value;
    const char* shown;
  } cases[] = {
      {"sound-enabled", "1", R"("object":"SoundSwitch","on":false,"caption":"Sound: Off")"},
      {"sound-enabled", "2", R"("object":"SoundSwitch","on":false,"caption":"Sound: Off")"},
      {"vibrate-enabled", "1", R"("object":"VibrateSwitch","on":false,"caption":"Vibration: Off")"},
      {"vibrate-enabled", "2", R"("object":"VibrateSwitch","on":false,"caption":"Vibration: Off")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    lines.clear();
    const std::string save = scratch.File(std::string(c.key) + c.value + ".db");
    std::ostringstream out, err;
    ASSERT_EQ(RunSaveCommand({"set", c.key, c.value}, save, out, err), 0) << err.str();
    Run("[]", "0.2", {}, save);
    ASSERT_FALSE(HasFatalFailure());
    const auto shown = Kind("switch.show", c.shown);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].frame, 0) << "shown as the start screen comes up";
  }
}

// Level 1's swipe hint shows on the first play of an install and is remembered in the save, so
// playing level 1 again on the same save file shows it no more.
TEST_F(GameSceneScenario, TheTutorialShowsOnceOnTheSameSave) {
  const std::string save = scratch.File("save.db");
  const struct {
    const char* run;
    std::size_t shown;
  } cases[] = {{"first", 1}, {"second", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.run);
    lines.clear();
    Run(R"([{"at": 0.3, "tap": [540, 960]}])", "1", {}, save);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Kind("scene.load", R"("name":"Level1")").size(), 1u);
    const auto raised = Kind("channel.raise", Raise("events/OnFirstTutorialShowed"));
    const auto stored = Kind("store.set", R"("key":"tutorial_)");
    ASSERT_EQ(raised.size(), c.shown);
    ASSERT_EQ(stored.size(), c.shown);
    if (c.shown) {
      EXPECT_THAT(stored[0].text, HasSubstr(R"("key":"tutorial_swipe","value":1)"));
      EXPECT_EQ(stored[0].frame, raised[0].frame);
    }
  }
}

// Level 3 brings out the movement stick: the player steers with it, and a drag on the stick is
// no swipe, so it throws nothing; a swipe elsewhere still throws. Levels 1 and 2 keep it hidden.
TEST_F(GameSceneScenario, TheMovementStickComesOutOnLevelThreeAndThrowsNothing) {
  const auto playFrom = [&](const char* level, const std::string& script) {
    lines.clear();
    const std::string save = scratch.File(std::string("stick-") + level + ".db");
    std::ostringstream out, err;
    ASSERT_EQ(RunSaveCommand({"set", "level", level}, save, out, err), 0) << err.str();
    Run(script, "2.5", {}, save);
  };
  const struct {
    const char* level;
    const char* scene;
    std::size_t bonus;
  } cases[] = {{"0", "Level1", 0}, {"1", "Level2", 0}, {"2", "Level3", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    playFrom(c.level, R"([{"at": 0.3, "tap": [540, 960]}])");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Kind("scene.load", std::string("\"name\":\"") + c.scene + "\"").size(), 1u);
    EXPECT_EQ(Kind("channel.raise", Raise("events/OnMovementBonus")).size(), c.bonus);
  }

  playFrom("2", R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.6, "joystick": [1, 0], "for": 0.5, "on": "#moveStick"},
    {"at": 1.5, "fingerDown": [540, 200]}, {"at": 1.6, "fingerUp": [540, 900]}
  ])");
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Kind("script.error").size(), 0u);
  const auto throws = Kind("card.throw", R"("owner":"Player")");
  ASSERT_EQ(throws.size(), 1u) << "only the swipe throws";
  const auto ups = Kind("input", "fingerUp");
  ASSERT_EQ(ups.size(), 3u);
  EXPECT_GT(throws[0].index, ups[2].index);
}

// A win's coins fly to the centre of the counter's coin icon, where a tap at the icon lands, on a
// phone-sized window and on a wide one with a safe rectangle clear of a notch at the left.
TEST_F(GameSceneScenario, TheWinsCoinsFlyToTheCoinIconAtEveryWindowSize) {
  const struct {
    const char* screen;
    const char* safeArea;
  } cases[] = {{"540x960", "0,0,540,960"}, {"1280x720", "40,0,1200,690"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    lines.clear();
    Run(R"([{"at": 0.2, "tap": "#coinIcon"}, {"at": 0.3, "call": "@events/OnGameWon.Raise"}])", "0.5",
        {"--screen", c.screen, "--safe-area", c.safeArea});
    ASSERT_FALSE(HasFatalFailure());
    const auto tap = Kind("input", "fingerUp");
    ASSERT_EQ(tap.size(), 1u);
    const std::string at = tap[0].text.substr(tap[0].text.find("\"position\":") + 11);
    const std::string icon = at.substr(0, at.find(']'));
    const auto flying = Kind("coin.fly");
    ASSERT_EQ(flying.size(), 10u);
    for (const TraceLine& coin : flying) EXPECT_THAT(coin.text, HasSubstr("\"to\":" + icon + ",0]"));
  }
}

// The coin counter and the level label keep inside the screen's safe rectangle: a notch at the top
// and a rounded corner at the right push them down and in.
TEST_F(GameSceneScenario, TheHudKeepsInsideTheSafeArea) {
  // A tap at an object goes down and up at the centre of its interface rectangle.
  const auto tapped = [&](std::size_t step) {
    const auto ups = Kind("input", "fingerUp");
    return ups.size() <= step ? std::string("none") : ups[step].text.substr(ups[step].text.find("\"position\""));
  };
  const struct {
    const char* safeArea;
    const char* counter;
    const char* label;
  } cases[] = {
      {"0,0,1080,1920", R"("position":[925,1832])", R"("position":[540,1832])"},
      {"0,0,1000,1800", R"("position":[845,1712])", R"("position":[500,1712])"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.safeArea);
    lines.clear();
    Run(R"([{"at": 0.2, "tap": "#coinCounter"}, {"at": 0.3, "tap": "#levelLabel"}])", "0.5", {"--safe-area", c.safeArea});
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_THAT(tapped(0), HasSubstr(c.counter));
    EXPECT_THAT(tapped(1), HasSubstr(c.label));
  }
}

}  // namespace
}  // namespace App
