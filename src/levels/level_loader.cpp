/*
 * Keeps the loaded level scene in step with the level system's position. LoadFirstLevel turns that
 * position into a scene number and either takes the open scene or loads it; both paths end in
 * RaiseNextLevelLoaded, which refreshes currentLevel, initializes the environment and raises the
 * channel. The next and previous calls just move the position and reload the base scene, so
 * nothing is announced until LoadFirstLevel runs again.
 */
#include "levels/level_loader.h"

#include "levels/level_extensions.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"

namespace GameAssets::Scripts::Level {

void LevelLoader::LoadFirstLevel() {
  BraskGame::LevelSystem::LevelSystem* system = levelSystem.Get();
  if (!system) return;
  const std::int32_t index = system->CurrentLevelIndex();
  const std::int32_t number = index + 1;
  if (Engine::Scene* open = Engine::Scenes().GetSceneByName(LevelExtensions::LevelSceneName(number))) {
    currentLevelElements = LevelExtensions::GetNextLevelElements(*open, index);
    RaiseNextLevelLoaded();
    return;
  }
  // The asset outlives every scene, so the callback may hold it.
  LoadLevelAsync(number, [this](LevelElements elements) {
    currentLevelElements = std::move(elements);
    RaiseNextLevelLoaded();
  });
}

void LevelLoader::LoadNextLevel() {
  // The move comes before the reload because LoadFirstLevel reads the position afterwards. Without
  // a level system the base scene is still reloaded.
  if (BraskGame::LevelSystem::LevelSystem* system = levelSystem.Get()) system->ProceedToNextLevel();
  Load();
}

void LevelLoader::LoadPreviousLevel() {
  if (BraskGame::LevelSystem::LevelSystem* system = levelSystem.Get()) system->ProceedToPreviousLevel();
  Load();
}

void LevelLoader::RestartLevel() { Load(); }

void LevelLoader::Load() { Engine::Scenes().LoadScene(GameSceneName); }

void LevelLoader::LoadLevelAsync(std::int32_t index, std::function<void(LevelElements)> onCompleted) {
  Engine::SceneManager& scenes = Engine::Scenes();
  std::int32_t number = index;
  // The number must stay below the build's scene count. With 4 scenes, number 3 is kept (4 < 4 is
  // false), while number 4 falls back to 1 (4 < 5).
  if (scenes.SceneCountInBuildSettings() < number + 1) number = 1;
  // The new load is asked for right after the unload, without waiting for it; the engine completes
  // both in request order.
  if (scenes.GetSceneByName(LevelExtensions::LevelSceneName(number))) scenes.UnloadSceneAsync(number);
  LevelExtensions::LoadLevelAsync(number, [number, onCompleted = std::move(onCompleted)](Engine::Scene& scene) {
    onCompleted(LevelExtensions::GetNextLevelElements(scene, number));
  });
}

void LevelLoader::RaiseNextLevelLoaded() {
  const BraskGame::LevelSystem::LevelSystem* system = levelSystem.Get();
  // Null when there is no level system, when the position names no entry, or when the entry is a
  // plain Level; currentLevel is then cleared rather than left on the previous level.
  GameLevel* level = system ? dynamic_cast<GameLevel*>(system->Current()) : nullptr;
  currentLevel = level ? Engine::Ref<GameLevel>(*level) : Engine::Ref<GameLevel>();
  if (EnvironmentRoot* environment = currentLevelElements ? currentLevelElements->EnvironmentRoot() : nullptr) {
    environment->Init(currentLevel);
  }
  // Raised last, so listeners find currentLevel and currentLevelElements updated and Init already
  // called.
  if (Corvane::GameEvent* channel = onNextLevelLoaded.Get()) channel->Raise();
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<LevelLoader>("LevelLoader")
      .Summary(
          "Adds the current level's scene \"Level{n}\" (n = global level index + 1, \"Level1\" when the build has no "
          "such scene) to \"Game\" and raises onNextLevelLoaded once it is in; LoadNextLevel, LoadPreviousLevel and "
          "RestartLevel move the level position as named and reload \"Game\".")
      .Field("levelSystem", &LevelLoader::levelSystem)
      .Required()
      .Field("onNextLevelLoaded", &LevelLoader::onNextLevelLoaded)
      .Required()
      .Operation("LoadFirstLevel", &LevelLoader::LoadFirstLevel)
      .Operation("LoadNextLevel", &LevelLoader::LoadNextLevel)
      .Operation("LoadPreviousLevel", &LevelLoader::LoadPreviousLevel)
      .Operation("RestartLevel", &LevelLoader::RestartLevel);
});

}  // namespace
}  // namespace GameAssets::Scripts::Level
