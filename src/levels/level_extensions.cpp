/*
 * Maps level numbers to scene names, finds the environment root of a loaded scene, and loads level
 * scenes additively.
 */
#include "levels/level_extensions.h"

#include "platform/core/runtime.h"

namespace GameAssets::Scripts::Level::LevelExtensions {

std::string LevelSceneName(std::int32_t number) { return "Level" + std::to_string(number); }

LevelElements GetNextLevelElements(Engine::Scene& scene, std::int32_t index) {
  for (const auto& root : scene.RootObjects()) {
    if (auto* environment = root->GetComponent<EnvironmentRoot>()) return LevelElements(index, scene, environment);
  }
  return LevelElements(index, scene, nullptr);
}

void LoadLevelAsync(std::int32_t index, std::function<void(Engine::Scene&)> onCompleted) {
  const std::string name = LevelSceneName(index);
  Engine::Scenes()
      .LoadSceneAsync(name, Engine::LoadSceneMode::Additive)
      ->OnCompleted([name, onCompleted = std::move(onCompleted)](Engine::AsyncOperation&) {
        // The scene is looked up by name only now, once the load is over. The name is captured by
        // value because LoadLevelAsync may have returned by then.
        if (Engine::Scene* scene = Engine::Scenes().GetSceneByName(name)) onCompleted(*scene);
      });
}

}  // namespace GameAssets::Scripts::Level::LevelExtensions
