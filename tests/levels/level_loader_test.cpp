/*
 * Runs a level loader against a live runtime whose scenes come from small registered factories,
 * and checks which scenes are loaded, which level is current and how often the loaded event is
 * raised. Each test first calls Build, which fills the catalogue, restores the stored position and
 * brings up "Game"; the test then drives the loader by hand. Scene loads finish when a frame runs,
 * so a Frame call stands between a load request and the check of its result.
 */
#include "levels/level_loader.h"

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "levels/environment_root.h"
#include "levels/game_level.h"
#include "levels/game_level_system.h"
#include "levels/level_extensions.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/store/save_store.h"
#include "signals/game_event_base.h"

using namespace Engine;
using GameAssets::Scripts::Level::EnvironmentRoot;
using GameAssets::Scripts::Level::GameLevel;
using GameAssets::Scripts::Level::LevelLoader;
namespace LevelExtensions = GameAssets::Scripts::Level::LevelExtensions;
using ::testing::ElementsAre;

namespace {

class Loading : public ::testing::Test {
protected:
  // A catalogue of `levels` entries in one chapter, and a build of "Game" plus `levelScenes`
  // level scenes, each with a plain root before its environment root.
  void Build(int entryCount, int levelScenes, int storedLevel = 0) {
    BraskGame::LevelSystem::LevelSystem::SubLevel chapter;
    for (int i = 0; i < entryCount; ++i) {
      entries.push_back(std::make_unique<GameLevel>("Entry" + std::to_string(i + 1)));
      // The catalogue is handed the raw pointer while `entries` keeps ownership, so the levels
      // stay alive for the whole test.
      chapter.levels.emplace_back(entries.back().get());
    }
    levels.levels = {chapter};
    levels.restartLevelIndex = 1;
    // Zero leaves the key unset. The write has to come before OnLoaded, which restores the
    // position from the store.
    if (storedLevel) store->SetInt("level", storedLevel);
    levels.OnLoaded();
    loader.levelSystem = &levels;
    loader.onNextLevelLoaded = &loaded;
    loaded.Subscribe([this](const Rx::Unit&) { ++raised; });

    std::vector<std::string> build = {"Game"};
    runtime.Scenes().RegisterSceneFactory("Game", [](Scene& scene) { scene.CreateObject("World"); });
    for (int n = 1; n <= levelScenes; ++n) {
      // Scene names count from 1 and level indices from 0, so index 2 belongs to "Level3".
      build.push_back("Level" + std::to_string(n));
      runtime.Scenes().RegisterSceneFactory(build.back(), [](Scene& scene) {
        scene.CreateObject("Lights");
        scene.CreateObject("Environment").AddComponent<EnvironmentRoot>();
      });
    }
    runtime.Scenes().SetBuildScenes(build);
    runtime.Scenes().LoadScene("Game");
    Frame();
  }

  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) runtime.Frame(1.0 / 60.0);
  }

  std::vector<std::string> Loaded() {
    std::vector<std::string> names;
    for (const auto& scene : runtime.Scenes().LoadedScenes()) names.push_back(scene->Name());
    return names;
  }

  std::unique_ptr<SaveStore> store = SaveStore::OpenInMemory();
  // Makes the store the current one. Declared after it, the scope ends before the store is
  // destroyed.
  SaveStore::CurrentScope storeScope{*store};
  Runtime runtime;
  std::vector<std::unique_ptr<GameLevel>> entries;
  GameAssets::Scripts::Level::GameLevelSystem levels{"Levels"};
  Corvane::GameEvent loaded{"OnNextLevelLoaded"};
  LevelLoader loader{"LevelLoader"};
  int raised = 0;
};

TEST_F(Loading, TheFirstLevelIsAddedBesideGameAndAnnouncedOnceItIsIn) {
  Build(5, 5);
  loader.LoadFirstLevel();
  EXPECT_EQ(raised, 0) << "not before the scene has loaded";
  EXPECT_EQ(loader.CurrentLevelElements(), nullptr);
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game", "Level1"));
  EXPECT_EQ(raised, 1);
  const auto* elements = loader.CurrentLevelElements();
  ASSERT_NE(elements, nullptr);
  EXPECT_EQ(elements->Scene()->Name(), "Level1");
  ASSERT_NE(elements->EnvironmentRoot(), nullptr);
  EXPECT_EQ(elements->EnvironmentRoot()->GetSceneObject().Name(), "Environment");
  EXPECT_EQ(loader.CurrentLevel(), entries[0].get());
  Frame(3);
  EXPECT_EQ(raised, 1);
}

// Stored index 6 would need "Level7", but the build stops at "Level5", so "Level1" is loaded in
// its place. Only the scene falls back; the current level stays the seventh entry.
TEST_F(Loading, ALevelBeyondTheBuildsScenesIsPlayedOnTheFirstLevelScene) {
  Build(7, 5, 6);
  loader.LoadFirstLevel();
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game", "Level1"));
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(loader.CurrentLevel(), entries[6].get()) << "the catalogue entry of the real position";
}

// Index 2 maps to "Level3", which is opened here before the loader is asked for it. The event then
// comes inside LoadFirstLevel itself, with no frame needed and no second load queued.
TEST_F(Loading, ALevelSceneAlreadyOpenIsAnnouncedAtOnceWithoutLoading) {
  Build(5, 5, 2);
  runtime.Scenes().LoadSceneAsync("Level3", LoadSceneMode::Additive);
  Frame();
  loader.LoadFirstLevel();
  EXPECT_EQ(raised, 1) << "in the same call";
  EXPECT_FALSE(runtime.Scenes().HasPendingOperations());
  EXPECT_EQ(loader.CurrentLevelElements()->Scene()->Name(), "Level3");
  EXPECT_EQ(loader.CurrentLevel(), entries[2].get());
}

// Index 2 is the last of three, so moving on goes to the restart index 1. The reload of "Game"
// replaces all open scenes and raises nothing by itself; the second raise comes from the later
// LoadFirstLevel, which now picks "Level2".
TEST_F(Loading, MovingOnFromTheLastLevelWrapsAndReloadsGame) {
  Build(3, 3, 2);
  loader.LoadFirstLevel();
  Frame();
  loader.LoadNextLevel();
  EXPECT_EQ(levels.CurrentLevelIndex(), 1) << "the restart point";
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game"));
  EXPECT_EQ(loader.CurrentLevelElements()->Scene(), nullptr) << "the old level scene went with the reload";
  loader.LoadFirstLevel();
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game", "Level2"));
  EXPECT_EQ(raised, 2);
}

// Both calls end with "Game" alone. A restart leaves the index and both stored numbers as they
// were, while going back moves the index from 1 to 0.
TEST_F(Loading, MovingBackAndRestartingReloadGameRestartingWithoutMoving) {
  Build(3, 3, 1);
  loader.LoadFirstLevel();
  Frame();
  const int level = store->GetInt("level"), virtualLevel = store->GetInt("virtualLevel");
  loader.RestartLevel();
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game"));
  EXPECT_EQ(levels.CurrentLevelIndex(), 1);
  EXPECT_EQ(store->GetInt("level"), level);
  EXPECT_EQ(store->GetInt("virtualLevel"), virtualLevel);

  loader.LoadPreviousLevel();
  Frame();
  EXPECT_THAT(Loaded(), ElementsAre("Game"));
  EXPECT_EQ(levels.CurrentLevelIndex(), 0);
}

// A component on a child of a root is ignored, so the lookup yields null until a root carries one
// itself. With two such roots the one created first wins. The level index is the number passed in,
// not one read from the scene name.
TEST_F(Loading, OnlyARootObjectsOwnEnvironmentRootCounts) {
  Build(1, 1);
  Scene& scene = runtime.Scenes().CreateScene("Level9");
  scene.CreateObject("Holder").CreateChild("Nested").AddComponent<EnvironmentRoot>();
  EXPECT_EQ(LevelExtensions::GetNextLevelElements(scene, 9).EnvironmentRoot(), nullptr);
  auto& first = scene.CreateObject("First").AddComponent<EnvironmentRoot>();
  scene.CreateObject("Second").AddComponent<EnvironmentRoot>();
  const auto elements = LevelExtensions::GetNextLevelElements(scene, 9);
  EXPECT_EQ(elements.EnvironmentRoot(), &first);
  EXPECT_EQ(elements.LevelIndex(), 9);
  EXPECT_EQ(LevelExtensions::LevelSceneName(12), "Level12");
}

}  // namespace
