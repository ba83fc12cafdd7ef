// The duel's committed animators and level catalogue, held against the types that use them.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/card.h"
#include "levels/game_level.h"
#include "levels/game_level_system.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/validator.h"
#include "platform/core/template.h"
#include "support/temp_folder.h"

namespace {

using GameAssets::Scripts::Level::GameLevel;
using GameAssets::Scripts::Level::GameLevelSystem;
using ::testing::IsEmpty;

// The path is relative to the assets folder. A file that cannot be opened gives an empty string
// and no error here.
std::string ReadCommitted(const std::string& relative) {
  std::ifstream file(CARDDUEL_SOURCE_DIR "/assets/" + relative, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Each side's model plays its committed controller beside a bridge that knows only its own
// thrower, so a release event of the other side's name, or none, is reported.
TEST(CommittedDuelAssets, EachCharactersThrowClipsReleaseAtItsOwnThrower) {
  TestSupport::TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  root.Write("animators/Player.json", ReadCommitted("animators/Player.json"));
  root.Write("animators/Opponent.json", ReadCommitted("animators/Opponent.json"));
  root.Write("scenes/Game.json", R"({"objects": [
    {"id": "player", "components": [{"type": "CardThrower"}, {"type": "AICardThrower"}]},
    {"id": "playerModel", "parent": "#player", "components": [
      {"type": "Animator", "controller": "animator:Player"},
      {"type": "CharacterAnimationHandler", "animator": "#playerModel"},
      {"type": "CharacterThrowAnimationEvent", "cardThrower": "#player/CardThrower"}]},
    {"id": "opponentModel", "parent": "#player", "components": [
      {"type": "Animator", "controller": "animator:Opponent"},
      {"type": "CharacterAnimationHandler", "animator": "#opponentModel"},
      {"type": "CharacterThrowAnimationEvent", "aiCardThrower": "#player/AICardThrower"}]}]})");
  Engine::LoadReport report;
  Engine::ValidateAssetRoot(root.Root(), report);
  std::vector<std::string> problems;
  for (const auto& issue : report.Issues()) {
    if (issue.file.find("animators/") != std::string::npos || issue.message.find("release event") != std::string::npos ||
        issue.message.find("event") != std::string::npos) {
      problems.push_back(issue.file + " " + issue.pointer + " " + issue.message);
    }
  }
  EXPECT_THAT(problems, IsEmpty()) << report.Format();
}

// The opponent's tuning follows its levels' boards rather than a fixed slope (a small or moving
// board needs a closer aim to be a threat, a board behind long shields a slower throw), so only
// its bounds are checked here; how often it wins is the balance report's business.
TEST(CommittedDuelAssets, EveryLevelTunesItsOpponentAndTheLastAimsClosest) {
  Engine::AssetDatabase database{CARDDUEL_SOURCE_DIR "/assets"};
  Engine::LoadReport report;
  ASSERT_TRUE(database.LoadAll(report, false)) << report.Format();
  const auto* system = dynamic_cast<const GameLevelSystem*>(database.FindAsset("LevelSystem"));
  ASSERT_NE(system, nullptr);
  ASSERT_EQ(system->levels.size(), 3u) << "three chapters";
  std::vector<const GameLevel*> entries;
  for (const auto& chapter : system->levels) {
    EXPECT_EQ(chapter.levels.size(), 4u);
    for (const auto& entry : chapter.levels) entries.push_back(dynamic_cast<const GameLevel*>(entry.Get()));
  }
  // A player who finishes the game starts over at the first level of the second chapter.
  EXPECT_EQ(system->restartChapterIndex, 1);
  EXPECT_EQ(system->restartLevelIndex, 0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    const GameLevel* level = entries[i];
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->SceneNameToLoad(), "Level" + std::to_string(i + 1));
    EXPECT_GT(level->AIRandomThrowValue(), 0.0f);
    EXPECT_GT(level->AIThrowInterval(), 0.0f);
    // A wait of more than the throw cycle's own pause, or a scatter wider than the lane, leaves
    // no duel.
    EXPECT_LE(level->AIThrowInterval(), 3.0f);
    EXPECT_LE(level->AIRandomThrowValue(), 9.0f);
  }
  ASSERT_FALSE(entries.empty());
  const GameLevel* last = entries.back();
  for (const GameLevel* level : entries) {
    if (level != last && level && last) {
      EXPECT_LT(last->AIRandomThrowValue(), level->AIRandomThrowValue())
          << level->SceneNameToLoad() << ": the last duel's opponent aims closest";
    }
  }
}

// The two sides' cards never meet in the air: the player's thrower switches off layers 6 and 7
// against each other, so each side's card template has to sit on its own one of them.
TEST(CommittedDuelAssets, EachSidesCardTemplateSitsOnItsOwnLayer) {
  Engine::AssetDatabase database{CARDDUEL_SOURCE_DIR "/assets"};
  Engine::LoadReport report;
  ASSERT_TRUE(database.LoadAll(report, false)) << report.Format();
  const struct {
    const char* name;
    int layer;
  } sides[] = {{"PlayerCard", 6}, {"AICard", 7}};
  // Inspects the template's root itself, without a scene or a copy of the card. Layer, tag and
  // Card component all have to be on that root; one on a child object would not be found here.
  for (const auto& side : sides) {
    SCOPED_TRACE(side.name);
    Engine::Template* card = database.FindTemplate(side.name);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->Root().Layer(), side.layer);
    EXPECT_EQ(card->Root().Tag(), "Slicer") << "the blade collider is on the root";
    EXPECT_NE(card->Root().GetComponent<Card>(), nullptr);
  }
}

}  // namespace
