// Both throwers in a headless run through the committed first level, animators, cards and
// catalogue: a swipe towards the target is a direct throw at the player's release frame and
// scores; the opponent throws on its own timers from the session's start and falls silent at its
// end. The "Game" scene is a small stand-in for the real one.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using TestSupport::TempFolder;
using ::testing::HasSubstr;

// One line of the trace with its frame number already parsed, so tests can compare when things
// happened. The frame is -1 for a line that carries none.
struct TraceLine {
  long frame = 0;
  std::string text;
};

class HeadlessThrowers : public ::testing::Test {
protected:
  HeadlessThrowers() {
    const std::filesystem::path committed = std::filesystem::path(CARDDUEL_SOURCE_DIR) / "assets";
    for (const char* folder : {"data", "prefabs", "animators", "sounds"}) {
      std::filesystem::copy(committed / folder, std::filesystem::path(root.Root()) / folder,
                            std::filesystem::copy_options::recursive);
    }
    // Scenes are not copied as a folder: only the first level is taken, and Game is written by
    // hand below.
    root.Write("scenes/Level1.json", TempFolder::ReadFile((committed / "scenes/Level1.json").string()));
    root.Write("project.json", TempFolder::ReadFile((committed / "project.json").string()));
    // The file name is what "@OnGameStarted" and the like refer to, and the second test looks for
    // the same name in the trace's channel field.
    for (const char* channel : {"OnGameStarted", "OnGameWon", "OnGameLost", "OnGameEnded", "OnNextLevelLoaded"}) {
      root.Write(std::string("data/") + channel + ".json", R"({"type": "GameEvent"})");
    }
    root.Write("data/GameManager.json", R"({"type": "GameManager", "onGameStarted": "@OnGameStarted",
      "onGameWon": "@OnGameWon", "onGameLost": "@OnGameLost", "onGameEnded": "@OnGameEnded"})");
    root.Write("data/LevelLoader.json", R"({"type": "LevelLoader", "levelSystem": "@LevelSystem",
      "onNextLevelLoaded": "@OnNextLevelLoaded"})");
    // The opponent stands 50 units down the z axis and is turned by 180 degrees to face the
    // player, so its hand at local [0.4, 1.5, 0] ends up at [-0.4, 1.5, 50]. Each model's
    // CharacterThrowAnimationEvent points back to the thrower on its parent, which links the
    // animation's release frame to the card; the player's goes in cardThrower and the opponent's
    // in aiCardThrower.
    root.Write("scenes/Game.json", R"({"objects": [
      {"id": "camera", "name": "Camera", "position": [0, 3, -6], "components": [{"type": "Camera"}]},
      {"id": "pool", "name": "Pool", "components": [{"type": "PoolingSystem", "poolingItems": [
        {"template": "prefab:PlayerCard", "amount": 2}, {"template": "prefab:AICard", "amount": 2},
        {"template": "prefab:BottleSplash", "amount": 4}, {"template": "prefab:Pop", "amount": 2}]}]},
      {"id": "effects", "name": "Effects", "components": [
        {"type": "VFXSpawner", "bottleSplashVFX": "prefab:BottleSplash", "popTemplate": "prefab:Pop"}]},
      {"id": "haptics", "name": "Haptics", "components": [{"type": "HapticController"}]},
      {"id": "player", "name": "Player", "components": [
        {"type": "Character", "characterType": "Player", "animationHandler": "#playerModel/CharacterAnimationHandler",
         "gameManager": "@GameManager"},
        {"type": "CardSpawner", "cardTemplate": "prefab:PlayerCard"},
        {"type": "CardThrower", "gameConfigs": "@GameConfigs", "hand": "#playerHand/Transform",
         "cardSpawner": "#player/CardSpawner", "animationHandler": "#playerModel/CharacterAnimationHandler",
         "character": "#player/Character", "onLevelLoaded": "@OnNextLevelLoaded"}]},
      {"id": "playerModel", "name": "PlayerModel", "parent": "#player", "components": [
        {"type": "Animator", "controller": "animator:Player"},
        {"type": "CharacterAnimationHandler", "animator": "#playerModel/Animator"},
        {"type": "CharacterThrowAnimationEvent", "cardThrower": "#player/CardThrower"}]},
      {"id": "playerHand", "name": "PlayerHand", "parent": "#player", "position": [0.4, 1.5, 0]},
      {"id": "opponent", "name": "Opponent", "position": [0, 0, 50], "rotation": [0, 180, 0], "components": [
        {"type": "Character", "characterType": "AI", "animationHandler": "#opponentModel/CharacterAnimationHandler",
         "gameManager": "@GameManager"},
        {"type": "CardSpawner", "cardTemplate": "prefab:AICard"},
        {"type": "AICardThrower", "gameConfigs": "@GameConfigs", "hand": "#opponentHand/Transform",
         "cardSpawner": "#opponent/CardSpawner", "onGameStart": "@OnGameStarted", "onGameEnded": "@OnGameEnded",
         "animationHandler": "#opponentModel/CharacterAnimationHandler", "gameLevelSystem": "@LevelSystem",
         "character": "#opponent/Character"}]},
      {"id": "opponentModel", "name": "OpponentModel", "parent": "#opponent", "components": [
        {"type": "Animator", "controller": "animator:Opponent"},
        {"type": "CharacterAnimationHandler", "animator": "#opponentModel/Animator"},
        {"type": "CharacterThrowAnimationEvent", "aiCardThrower": "#opponent/AICardThrower"}]},
      {"id": "opponentHand", "name": "OpponentHand", "parent": "#opponent", "position": [0.4, 1.5, 0]}
    ]})");
  }

  // Runs the script for the given number of seconds and returns the whole output in order. The
  // seed is fixed so that the opponent's random delays are the same in each run. A failing exit
  // code is reported with both streams, but the lines are still returned.
  std::vector<TraceLine> Run(const std::string& script, const std::string& seconds) {
    TempFolder::WriteFile(root.File("script.json"), script);
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    line.words = {"--script", root.File("script.json"), "--seconds", seconds, "--seed", "5"};
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str() << out.str();
    std::vector<TraceLine> lines;
    std::istringstream in(out.str());
    for (std::string text; std::getline(in, text);) {
      // The searched text is 8 characters long, so parsing starts right at the digits and stops at
      // the first other character: "frame":42, gives 42.
      const std::size_t at = text.find("\"frame\":");
      lines.push_back({at == std::string::npos ? -1 : std::stol(text.substr(at + 8)), text});
    }
    return lines;
  }

  // Keeps the trace's order, so the first element is the earliest match. The kind must match in
  // full, closing quote included, while the second filter may appear anywhere in the line; left
  // empty, it matches every line.
  static std::vector<TraceLine> Kind(const std::vector<TraceLine>& lines, const std::string& kind,
                                     const std::string& with = "") {
    std::vector<TraceLine> found;
    for (const TraceLine& line : lines) {
      if (line.text.find("\"kind\":\"" + kind + "\"") != std::string::npos && line.text.find(with) != std::string::npos)
        found.push_back(line);
    }
    return found;
  }

  TempFolder root;
};

TEST_F(HeadlessThrowers, ASwipeTowardsTheTargetIsADirectThrowAtTheReleaseFrameThatScores) {
  // The level gets half a second to load before the finger goes down. The swipe then covers 20
  // across and 600 along the other axis in 0.1 s, which is nearly straight.
  const auto lines = Run(R"([
    {"at": 0, "call": "@LevelLoader.LoadFirstLevel"},
    {"at": 0.5, "fingerDown": [540, 300]},
    {"at": 0.6, "fingerUp": [560, 900]}
  ])", "2.5");
  const auto fingerUp = Kind(lines, "input", "fingerUp");
  const auto released = Kind(lines, "anim.event", "RaiseThrowEvent");
  const auto throws = Kind(lines, "card.throw");
  // These counts are asserted, not just expected, because the first elements are read below.
  ASSERT_EQ(fingerUp.size(), 1u);
  ASSERT_EQ(released.size(), 1u);
  ASSERT_EQ(throws.size(), 1u) << "the opponent waits for the session, which never starts here";
  EXPECT_GT(released[0].frame, fingerUp[0].frame) << "the card leaves at the release frame, not at the finger-up";
  EXPECT_EQ(throws[0].frame, released[0].frame);
  EXPECT_THAT(throws[0].text, HasSubstr(R"("owner":"Player","type":"direct")"));
  // Only hits flagged as base count here, so other hits by the same card would not upset the count
  // of one.
  const auto base = Kind(lines, "card.hit", R"("base":true)");
  ASSERT_EQ(base.size(), 1u);
  EXPECT_THAT(base[0].text, HasSubstr(R"("owner":"Player","part":"Board")"));
  const auto walks = Kind(lines, "character.line");
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_THAT(walks[0].text, HasSubstr(R"("character":"Player","line":2)"));
  // The walk has to be traced in the very frame of the base hit, which ties the score to that hit.
  EXPECT_EQ(walks[0].frame, base[0].frame);
  EXPECT_EQ(Kind(lines, "script.error").size(), 0u);
}

TEST_F(HeadlessThrowers, TheOpponentThrowsFromTheSessionsStartUntilItsEnd) {
  // At 60 frames per second the session starts at frame 30 and is won at frame 720. The run goes
  // on to frame 1200, which leaves 8 seconds in which a late throw would show.
  const auto lines = Run(R"([
    {"at": 0, "call": "@LevelLoader.LoadFirstLevel"},
    {"at": 0.5, "call": "@GameManager.StartGame"},
    {"at": 12, "call": "@GameManager.WinGame"}
  ])", "20");
  const auto throws = Kind(lines, "card.throw", R"("owner":"AI")");
  const auto ended = Kind(lines, "channel.raise", R"("channel":"OnGameEnded")");
  ASSERT_EQ(ended.size(), 1u);
  // Two throws are the least that show the opponent repeating itself, and the check also guards
  // the read of the first one below.
  ASSERT_GE(throws.size(), 2u);
  for (const auto& line : throws) {
    EXPECT_THAT(line.text, HasSubstr(R"("type":"direct")"));
    // The 60 frames give one second of grace, so a throw close to the end is accepted, while one
    // at frame 800 after an end at 720 fails.
    EXPECT_LE(line.frame, ended[0].frame + 60) << "no throw long after the end: " << line.text;
  }
  // The first throw animation waits the random delay and the level's interval, so no throw comes
  // sooner than 0.1 s + 1.6 s after the start.
  EXPECT_GE(throws[0].frame, 30 + 102);
  EXPECT_EQ(Kind(lines, "script.error").size(), 0u);
}

}  // namespace
}  // namespace App
