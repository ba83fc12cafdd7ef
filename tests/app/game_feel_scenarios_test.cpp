// What a player meets in the committed game, played headless with the seed fixed: quick swipes,
// an opponent's card still in flight when the player wins, a swipe right after a miss, the same
// swipe on screens of several sizes, and the sounds of play with the sound switch on and off.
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
using ::testing::IsEmpty;

class GameFeel : public TestSupport::AuthoredRunTest {
protected:
  // A run of its own: the lines of earlier runs go.
  void Run(const std::string& script, const std::string& seconds, const std::string& seed = "5",
           const std::vector<std::string>& more = {}, const std::optional<std::string>& save = std::nullopt) {
    lines.clear();
    RunWithSeed(script, seconds, seed, more, save);
  }
};

// The start tap, then an aimed swipe (on the reference screen) at each of the times.
std::string AimedSwipes(const std::vector<double>& at) {
  std::string script = R"([{"at": 0.3, "tap": [540, 960]})";
  for (const double t : at) {
    script += ",{\"at\": " + std::to_string(t) + ", \"fingerDown\": [540, 200]}";
    script += ",{\"at\": " + std::to_string(t + 0.05) + ", \"fingerUp\": [540, 650]}";
  }
  return script + "]";
}

// A second swipe before the next card comes has no card to throw: the card stuck in the board
// stays there. Swiping every 0.6 s, each card is thrown once and the player wins.
TEST_F(GameFeel, QuickSwipesThrowEachCardOnceAndLeaveTheStuckCardInTheBoard) {
  std::vector<double> swipes;
  for (double t = 0.6; t < 12.0; t += 0.6) swipes.push_back(t);
  Run(AimedSwipes(swipes), "14");
  ASSERT_FALSE(HasFatalFailure());

  const auto throws = Kind("card.throw", R"("owner":"Player")");
  const auto releases = Kind("anim.event", R"("call":"RaiseThrowEvent")");
  ASSERT_GE(throws.size(), 3u);
  EXPECT_GT(releases.size(), throws.size()) << "some releases came with an empty hand";
  for (std::size_t i = 1; i < throws.size(); ++i) {
    SCOPED_TRACE(throws[i].text);
    EXPECT_GE(throws[i].time - throws[i - 1].time, 1.0 - 1e-6) << "a new card comes a second after each throw";
  }
  // Every throw sticks once; nothing thrown is pulled out and thrown again.
  EXPECT_EQ(Kind("card.hit", R"("owner":"Player","part":"Board")").size(), throws.size());
  const auto won = Kind("channel.raise", Raise("events/OnGameWon"));
  ASSERT_EQ(won.size(), 1u);
  EXPECT_THAT(Kind("channel.raise", Raise("events/OnGameLost")), IsEmpty());
}

// The opponent walked to its last line by two script calls; its card of the next throw hits the
// board after the player's third hit has won (the seed is one where it does). The session ends
// once: one outcome, one report, no lose sound, no more haptics for the late hit.
TEST_F(GameFeel, AnOpponentsHitAfterThePlayerHasWonChangesNothing) {
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.32, "call": "#opponent/Character.OnHitTarget"},
    {"at": 0.35, "fingerDown": [540, 200]}, {"at": 0.4, "fingerUp": [540, 650]},
    {"at": 1.5, "call": "#opponent/Character.OnHitTarget"},
    {"at": 2.12, "fingerDown": [540, 200]}, {"at": 2.17, "fingerUp": [540, 650]},
    {"at": 3.87, "fingerDown": [540, 200]}, {"at": 3.92, "fingerUp": [540, 650]}
  ])",
      "8", "21");
  ASSERT_FALSE(HasFatalFailure());
  const auto won = Kind("channel.raise", Raise("events/OnGameWon"));
  ASSERT_EQ(won.size(), 1u);
  const auto lateHits = After(Kind("card.hit", R"("owner":"AI","part":"Board")"), won[0].index);
  ASSERT_EQ(lateHits.size(), 1u) << "the scenario needs the opponent's card to hit after the win";

  EXPECT_THAT(Kind("channel.raise", Raise("events/OnGameLost")), IsEmpty());
  EXPECT_EQ(Kind("channel.raise", Raise("events/OnGameEnded")).size(), 1u);
  const auto reports = Kind("analytics.finish");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_THAT(reports[0].text, HasSubstr(R"("completed":true)"));
  EXPECT_THAT(Kind("sound.play", R"("clip":"lose")"), IsEmpty());
  const std::size_t late = lateHits[0].index;
  EXPECT_THAT(After(Kind("haptic.play", "HeavyImpact"), late), IsEmpty());
  EXPECT_THAT(After(Kind("channel.raise", Raise("events/OnOpponentScored")), late), IsEmpty());
  EXPECT_THAT(After(Kind("sound.play", R"("clip":"base_thud")"), late), IsEmpty());
}

// A swipe that misses into the sky, then an aimed swipe as soon as the next card is in the hand:
// it is aimed in the view behind the player, wherever the camera is then.
TEST_F(GameFeel, AGoodSwipeRightAfterAMissIsADirectThrow) {
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.6, "fingerDown": [540, 200]}, {"at": 0.65, "fingerUp": [560, 1900]},
    {"at": 1.95, "fingerDown": [540, 200]}, {"at": 2.0, "fingerUp": [540, 650]}
  ])",
      "4");
  ASSERT_FALSE(HasFatalFailure());
  const auto throws = Kind("card.throw", R"("owner":"Player")");
  ASSERT_EQ(throws.size(), 2u);
  EXPECT_THAT(throws[0].text, HasSubstr(R"("type":"force")"));
  EXPECT_THAT(throws[1].text, HasSubstr(R"("type":"direct")"));
  EXPECT_LT(throws[1].time - throws[0].time, 1.5) << "the second swipe came right after the next card";

  // The main camera turned to the sky as the finger goes up (as it was while following a lost
  // card): the swipe is measured in the view behind the player all the same.
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.6, "fingerDown": [540, 200]},
    {"at": 0.7, "call": "#camera/Transform.SetLocalEulerAngles", "args": [[-50, 20, 0]]},
    {"at": 0.7, "call": "#camera/Transform.SetPosition", "args": [[3, 12, 10]]},
    {"at": 0.7, "fingerUp": [540, 650]}
  ])",
      "2");
  ASSERT_FALSE(HasFatalFailure());
  const auto skyward = Kind("card.throw", R"("owner":"Player")");
  ASSERT_EQ(skyward.size(), 1u);
  EXPECT_THAT(skyward[0].text, HasSubstr(R"("type":"direct")"));
}

// The aim assist's threshold scales with the screen's height: the same swipe relative to the
// screen is aimed everywhere, while the same swipe in pixels is aimed on the reference screen
// and sideways on a small one.
TEST_F(GameFeel, TheSameRelativeSwipeIsAimedOnEveryScreen) {
  const struct {
    const char* screen;
    int fromX, fromY, toX, toY;
    const char* type;
  } cases[] = {
      {"1080x1920", 100, 200, 500, 650, "direct"}, {"540x960", 50, 100, 250, 325, "direct"},
      {"1440x3200", 167, 333, 833, 1083, "direct"}, {"1080x1920", 60, 100, 420, 325, "direct"},
      {"540x960", 60, 100, 420, 325, "force"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " swipe from " + std::to_string(c.fromX) + "," + std::to_string(c.fromY));
    const std::string start = std::to_string(c.fromX) + ", " + std::to_string(c.fromY);
    Run("[{\"at\": 0.3, \"tap\": [" + start + "]}, {\"at\": 0.6, \"fingerDown\": [" + start +
            "]}, {\"at\": 0.7, \"fingerUp\": [" + std::to_string(c.toX) + ", " + std::to_string(c.toY) + "]}]",
        "2", "5", {"--screen", c.screen});
    ASSERT_FALSE(HasFatalFailure());
    const auto throws = Kind("card.throw", R"("owner":"Player")");
    ASSERT_EQ(throws.size(), 1u);
    EXPECT_THAT(throws[0].text, HasSubstr(std::string("\"type\":\"") + c.type + "\""));
  }
}

// Throws, cuts, scoring hits and landing coins sound (one tick in each frame coins land), the
// opponent's throws quieter; with the
// switch turned off on the start screen every one of them still plays, muted.
TEST_F(GameFeel, PlaySoundsForThrowsCutsHitsAndCoinsUnderTheSoundSwitch) {
  const std::string swipes = R"(
    {"at": 0.6, "fingerDown": [540, 200]}, {"at": 0.7, "fingerUp": [540, 670]},
    {"at": 2.5, "fingerDown": [540, 200]}, {"at": 2.6, "fingerUp": [540, 1000]},
    {"at": 4.5, "fingerDown": [540, 200]}, {"at": 4.6, "fingerUp": [540, 935]}])";
  for (const bool switchedOff : {false, true}) {
    SCOPED_TRACE(switchedOff ? "sound switched off" : "sound on");
    Run(std::string("[") + (switchedOff ? R"({"at": 0.1, "tap": "#soundSwitch"},)" : "") +
            R"({"at": 0.3, "tap": [540, 960]},)" + swipes,
        "8");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Kind("channel.raise", Raise("events/OnGameWon")).size(), 1u);
    const struct {
      const char* with;
      std::size_t atLeast;
    } expected[] = {
        {R"("source":"PlayerSfx","clip":"card_whoosh")", 3}, {R"("source":"PlayerSfx","clip":"blade_cut")", 1},
        {R"("source":"PlayerSfx","clip":"base_thud")", 3},   {R"("source":"PlayerSfx","clip":"splash")", 3},
        {R"("source":"CoinSound","clip":"coin")", 4},       {R"("source":"OpponentSfx","clip":"card_whoosh")", 1},
    };
    for (const auto& e : expected) {
      SCOPED_TRACE(e.with);
      EXPECT_GE(Kind("sound.play", e.with).size(), e.atLeast);
    }
    EXPECT_THAT(Kind("sound.play", R"("source":"OpponentSfx")")[0].text, HasSubstr(R"("volume":0.65)"));
    for (const TraceLine& sound : Kind("sound.play")) {
      SCOPED_TRACE(sound.text);
      EXPECT_THAT(sound.text, HasSubstr(switchedOff ? R"("muted":true)" : R"("muted":false)"));
    }
  }
}

// Each side's scoring hit raises its score for the HUD's pips; the player's three, then nothing.
TEST_F(GameFeel, EachScoringHitRaisesItsSidesScore) {
  Run(AimedSwipes({0.6, 2.5, 4.5}), "8");
  ASSERT_FALSE(HasFatalFailure());
  const auto scores = Kind("channel.raise", Raise("events/OnPlayerScored"));
  ASSERT_EQ(scores.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_THAT(scores[i].text, HasSubstr("\"payload\":\"" + std::to_string(i + 1) + "\""));
  }
  const auto won = Kind("channel.raise", Raise("events/OnGameWon"));
  ASSERT_EQ(won.size(), 1u);
  EXPECT_LT(scores[2].index, won[0].index) << "the third pip fills before the win";
  EXPECT_THAT(Kind("channel.raise", Raise("events/OnOpponentScored")), IsEmpty()) << "the opponent never hit";
}

// The HUD's pause button stops play: the tap on it, a swipe while paused and the panel's own
// buttons throw nothing; its sound switch flips the setting; Resume gives play back.
TEST_F(GameFeel, ThePauseButtonStopsPlayUntilResumed) {
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 1.0, "tap": "#pauseButton"},
    {"at": 1.0, "fingerDown": [540, 200]}, {"at": 1.0, "fingerUp": [540, 650]},
    {"at": 1.0, "tap": "#pauseSound"},
    {"at": 1.0, "tap": "#resumeButton"},
    {"at": 1.1, "fingerDown": [540, 200]}, {"at": 1.15, "fingerUp": [540, 650]}
  ])",
      "3");
  ASSERT_FALSE(HasFatalFailure());
  const auto pauses = Kind("pause");
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_THAT(pauses[0].text, HasSubstr(R"("open":true,"scale":0)"));
  EXPECT_THAT(pauses[1].text, HasSubstr(R"("open":false,"scale":1)"));
  EXPECT_EQ(Kind("store.set", R"("key":"sound-enabled","value":1)").size(), 1u);
  const auto throws = Kind("card.throw", R"("owner":"Player")");
  ASSERT_EQ(throws.size(), 1u) << "only the swipe after Resume throws";
  EXPECT_GT(throws[0].time, 1.1);
}

// On level 3 the movement stick walks the player left for longer than the way to the wall; the
// wall stops it. A throw aimed at the board from there tells where the player stands: a direct
// throw's velocity is twice the way from the hand to the board.
TEST_F(GameFeel, LevelThreesWallsStopThePlayer) {
  const std::string save = scratch.File("level3.db");
  std::ostringstream out, err;
  ASSERT_EQ(RunSaveCommand({"set", "level", "2"}, save, out, err), 0) << err.str();
  Run(R"([
    {"at": 0.3, "tap": [540, 960]},
    {"at": 0.6, "joystick": [-1, 0], "for": 7, "on": "#moveStick"},
    {"at": 7.8, "fingerDown": [120, 800]}, {"at": 7.85, "fingerUp": [1044, 1282]}
  ])",
      "9", "5", {}, save);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Kind("scene.load", R"("name":"Level3")").size(), 1u);
  const auto throws = Kind("card.throw", R"("owner":"Player","type":"direct")");
  ASSERT_EQ(throws.size(), 1u);
  const std::string& text = throws[0].text;
  const double velocityX = std::stod(text.substr(text.find("\"velocity\":[") + 12));
  // The wall's inside face is 10 units left of the board's middle, the hand 0.3 right of the body.
  EXPECT_GT(velocityX, 2.0 * 9.0) << "the player walked up to the wall";
  EXPECT_LT(velocityX, 2.0 * (10.0 + 0.3)) << "and no further";
}

}  // namespace
}  // namespace App
