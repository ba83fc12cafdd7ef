// The authoring checks of cards and level scenes, through the validator.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/load_report.h"
#include "platform/assets/validator.h"
#include "support/temp_folder.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// The Card is the fourth component, hence the pointer /objects/0/components/3 in the expected
// text. Taking the Knife out moves it to index 2, and that case matches the message without a
// pointer.
const char* const kGoodCard = R"({"objects": [
  {"id": "card", "name": "Card", "tag": "Slicer", "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "isTrigger": true}, {"type": "Knife"},
    {"type": "Card", "rigidbody": "#card/Rigidbody", "gameConfigs": "@GameConfigs", "cardModels": ["#look"],
     "knife": "#card/Knife", "onCardSuccess": "@OnCardSuccess", "colliders": ["#card/BoxCollider"]}]},
  {"id": "look", "name": "Look", "parent": "#card"}]})";

// The parts the level cases break one at a time are an EnvironmentRoot on an object without a
// parent and a sliceable marked as the base. The board hangs below the target, so the base part
// need not be on a root object.
const char* const kGoodLevel = R"({"objects": [
  {"id": "environment", "name": "Environment", "components": [{"type": "EnvironmentRoot"}]},
  {"id": "target", "name": "Target"},
  {"id": "board", "name": "Board", "parent": "#target", "tag": "Cutable", "components": [
    {"type": "BoxCollider"}, {"type": "KnifeSliceableAsync", "isBaseObject": true}]}]})";

// The spawner is component 1 and draws on the pool beside it; its template has to be among the
// pool's entries.
const std::string kPooledGame = R"({"objects": [{"id": "thrower", "components": [
  {"type": "PoolingSystem", "poolingItems": [{"template": "prefab:Card", "amount": 2}]},
  {"type": "CardSpawner", "cardTemplate": "prefab:Card"}]}]})";

// Changes the first occurrence only. If the text isn't found, the test fails but carries on with
// the input unchanged, so a case can't pass by accident after the templates are edited. The second
// check is needed because replacing at npos would throw.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(DuelValidation, CardsLevelScenesAndCardSpawnersGetTheirChecks) {
  // Each problem is a piece of text the report must contain; an empty list demands an empty
  // report. Cases that concern cards or levels leave game at its default.
  struct Case {
    const char* name;
    std::string card;
    std::string level;
    std::vector<std::string> problems;
    std::string game = kPooledGame;
  };
  const std::string environment = R"({"type": "EnvironmentRoot"})";
  // Every faulty case differs from the good files in one respect. For the misplaced environment
  // root, the replacement closes the target object early and opens a child of it, whose closing
  // brace is the one left over from the target. In the case without a pool a Rigidbody takes the
  // pool's place, so the spawner stays at index 1.
  const std::vector<Case> cases = {
      {"authored as they should be", kGoodCard, kGoodLevel, {}},
      {"a card without a Slicer collider", Replace(kGoodCard, R"("tag": "Slicer", )", ""), kGoodLevel,
       {"prefabs/Card.json: /objects/0/components/3: a card needs a collider tagged \"Slicer\""}},
      {"a card without a knife", Replace(Replace(kGoodCard, R"({"type": "Knife"},)", ""), R"("knife": "#card/Knife", )", ""),
       kGoodLevel, {"a card needs a Knife"}},
      {"a level without an environment root", kGoodCard, Replace(kGoodLevel, environment, R"({"type": "BoxCollider"})"),
       {"scenes/Level1.json: a level scene needs an EnvironmentRoot on one of its root objects"}},
      {"a level whose environment root is not on a root object", kGoodCard,
       Replace(Replace(kGoodLevel, environment, R"({"type": "BoxCollider"})"), R"("name": "Target")",
               R"("name": "Target"}, {"id": "inner", "name": "Inner", "parent": "#target", "components": [)" +
                   environment + "]"),
       {"needs an EnvironmentRoot"}},
      {"a card spawner whose card the pool does not hold", kGoodCard, kGoodLevel,
       {"scenes/Game.json: /objects/0/components/1: cardTemplate: the scene's pool has no entry for the template \"Card\""},
       Replace(kPooledGame, R"({"template": "prefab:Card", "amount": 2})", "")},
      {"a card spawner without a pool", kGoodCard, kGoodLevel,
       {"scenes/Game.json: /objects/0/components/1: the scene has no PoolingSystem to take the cards from"},
       R"({"objects": [{"id": "thrower", "components": [{"type": "Rigidbody"}, {"type": "CardSpawner", "cardTemplate": "prefab:Card"}]}]})"},
      {"a level without a base part", kGoodCard, Replace(kGoodLevel, R"("isBaseObject": true)", R"("isBaseObject": false)"),
       {"scenes/Level1.json: a level scene needs at least one KnifeSliceableAsync with isBaseObject true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so no file of an earlier case can affect its report.
    TestSupport::TempFolder assets;
    assets.Write("project.json", R"({"scenes": ["Game", "Level1"], "tags": ["Cutable", "Slicer"]})");
    assets.Write("data/GameConfigs.json", R"({"type": "GameConfigs"})");
    assets.Write("data/OnCardSuccess.json", R"({"type": "GameEvent"})");
    assets.Write("prefabs/Card.json", c.card);
    assets.Write("scenes/Game.json", c.game);
    // Not a level scene: the checks leave it alone.
    assets.Write("scenes/Menu.json", R"({"objects": []})");
    assets.Write("scenes/Level1.json", c.level);
    Engine::LoadReport report;
    Engine::ValidateAssetRoot(assets.Root(), report);
    const std::string text = report.Format();
    if (c.problems.empty()) {
      EXPECT_EQ(text, "");
    }
    for (const std::string& problem : c.problems) EXPECT_THAT(text, HasSubstr(problem));
    EXPECT_THAT(text, Not(HasSubstr("Menu.json")));
    // With the default game scene, a fault in a card or level must not be reported against
    // Game.json. The two cases with their own game scene are skipped, as their problem belongs
    // there.
    if (c.game == kPooledGame) {
      EXPECT_THAT(text, Not(HasSubstr("Game.json")));
    }
  }
}

}  // namespace
