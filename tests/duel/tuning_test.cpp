/*
 * Checks the tuning values of GameConfigs, GameLevel and GameLevelSystem: what a new object holds,
 * what loading from JSON gives, and what the validator reports. The two ExpectDefaults overloads
 * hold the expected defaults once, for both constructed and loaded assets. Tests on the
 * AuthoredTuning fixture write their files first and then load or validate the folder.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/game_configs.h"
#include "levels/game_level.h"
#include "levels/game_level_system.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/validator.h"
#include "platform/store/save_store.h"
#include "platform/tween/ease.h"
#include "support/temp_folder.h"

using GameAssets::Scripts::GameConfigs;
using GameAssets::Scripts::Level::GameLevel;
using GameAssets::Scripts::Level::GameLevelSystem;
using ::testing::HasSubstr;

namespace {

// The ease is checked twice: as the authored number 25 in the field, and as the InOutElastic that
// the accessor makes of it.
void ExpectDefaults(const GameConfigs& configs) {
  EXPECT_EQ(configs.ThrowForceInZ(), 50.0f);
  EXPECT_EQ(configs.ThrowForceInY(), 1.0f);
  EXPECT_EQ(configs.ThrowForceInX(), 2.0f);
  EXPECT_EQ(configs.MaxXandYVelocity(), 30.0f);
  EXPECT_EQ(configs.CardRotateForce(), 30.0f);
  EXPECT_EQ(configs.SliceForce(), 150.0f);
  EXPECT_EQ(configs.AIThrowForceInZ(), 50.0f);
  EXPECT_EQ(configs.AIThrowForceInXandY(), 1.0f);
  EXPECT_EQ(configs.SuccessShootZVelocity(), 1.5f);
  EXPECT_EQ(configs.CardBounceAnimationEase(), Engine::Ease::InOutElastic);
  EXPECT_EQ(configs.cardBounceAnimationEase, 25);
}

void ExpectDefaults(const GameLevel& level) {
  EXPECT_EQ(level.AIRandomThrowValue(), 5.0f);
  EXPECT_EQ(level.AIThrowInterval(), 0.15f);
}

class AuthoredTuning : public ::testing::Test {
protected:
  AuthoredTuning() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("scenes/Game.json", R"({"objects": []})");
  }

  // Has to run after the test has written its files. The assert requires a function returning
  // void, and on failure it leaves just this helper, so the tests still check the pointers they
  // get back.
  void Load() {
    Engine::LoadReport report;
    ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  }

  // The order of these members matters: the database is built from the folder's root, and the
  // scope refers to the store. Destruction runs the other way, so the scope ends while the store
  // still exists.
  TestSupport::TempFolder assets;
  Engine::AssetDatabase database{assets.Root()};
  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
};

TEST(Tuning, NewAssetsStartWithTheDefaults) {
  ExpectDefaults(GameConfigs());
  ExpectDefaults(GameLevel());
}

TEST_F(AuthoredTuning, FilesWithoutFieldsGiveTheDefaults) {
  assets.Write("data/Configs.json", R"({"type": "GameConfigs"})");
  assets.Write("data/Level1.json", R"({"type": "GameLevel"})");
  Load();
  ASSERT_NE(database.Get<GameConfigs>("Configs"), nullptr);
  ASSERT_NE(database.Get<GameLevel>("Level1"), nullptr);
  ExpectDefaults(*database.Get<GameConfigs>("Configs"));
  ExpectDefaults(*database.Get<GameLevel>("Level1"));
}

TEST_F(AuthoredTuning, TheEaseIsAuthoredByNumberAndALevelKeepsItsSceneName) {
  // The ease number 1 maps to Linear, while 900 matches no ease and comes out as Unset instead of
  // failing the load. A force of 0 is kept as authored and not taken for an absent field, which
  // would give 50.
  assets.Write("data/Configs.json", R"({"type": "GameConfigs", "cardBounceAnimationEase": 1, "throwForceInZ": 0})");
  assets.Write("data/Odd.json", R"({"type": "GameConfigs", "cardBounceAnimationEase": 900})");
  assets.Write("data/Level1.json",
               R"({"type": "GameLevel", "sceneNameToLoad": "Level1", "aiRandomThrowValue": -2, "aiThrowInterval": 0})");
  Load();
  EXPECT_EQ(database.Get<GameConfigs>("Configs")->CardBounceAnimationEase(), Engine::Ease::Linear);
  EXPECT_EQ(database.Get<GameConfigs>("Configs")->ThrowForceInZ(), 0.0f);
  EXPECT_EQ(database.Get<GameConfigs>("Odd")->CardBounceAnimationEase(), Engine::Ease::Unset);
  const GameLevel& level = *database.Get<GameLevel>("Level1");
  EXPECT_EQ(level.SceneNameToLoad(), "Level1");
  // Negative and zero values reach the accessors unchanged; nothing clamps them or falls back to 5
  // and 0.15.
  EXPECT_EQ(level.AIRandomThrowValue(), -2.0f);
  EXPECT_EQ(level.AIThrowInterval(), 0.0f);
}

TEST_F(AuthoredTuning, TheGameLevelSystemServesGameLevelsAndTheValidatorFlagsPlainOnes) {
  assets.Write("data/Level1.json", R"({"type": "GameLevel", "aiThrowInterval": 0.5})");
  assets.Write("data/Plain.json", R"({"type": "Level"})");
  // Plain is the second entry of the second chapter, hence the pointer /levels/1/levels/1 below.
  // The files still load without an error, so it is the validator that reports the wrong type.
  assets.Write("data/Levels.json", R"({"type": "GameLevelSystem",
    "levels": [{"levels": ["@Level1"]}, {"levels": ["@Level1", "@Plain"]}]})");
  Load();
  auto* system = database.Get<GameLevelSystem>("Levels");
  ASSERT_NE(system, nullptr);
  // The cast shows that the current level really is a GameLevel. Its interval of 0.5 differs from
  // the default 0.15, so the value must come from the file.
  auto* current = dynamic_cast<GameLevel*>(system->Current());
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->AIThrowInterval(), 0.5f);

  Engine::LoadReport report;
  Engine::ValidateAssetRoot(assets.Root(), report);
  ASSERT_EQ(report.Count(), 1u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/levels/1/levels/1");
  EXPECT_THAT(report.Issues()[0].message, HasSubstr("expected a GameLevel"));
}

TEST_F(AuthoredTuning, TheGameLevelSystemKeepsTheLevelSystemChecks) {
  // The one chapter has no levels. The folder goes straight to the validator without being loaded
  // first.
  assets.Write("data/Levels.json", R"({"type": "GameLevelSystem", "levels": [{"levels": []}]})");
  Engine::LoadReport report;
  Engine::ValidateAssetRoot(assets.Root(), report);
  // The count is asserted before the first issue is read, since indexing an empty list would be
  // undefined.
  ASSERT_EQ(report.Count(), 1u) << report.Format();
  EXPECT_THAT(report.Issues()[0].message, HasSubstr("an empty chapter is not supported"));
}

}  // namespace
