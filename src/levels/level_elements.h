#pragma once

#include <cstdint>

#include "levels/environment_root.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace GameAssets::Scripts::Level {

// What one loaded level scene offers: the scene, its environment root (none when no root object
// carries one) and the level number it was loaded for.
class LevelElements {
public:
  using Root = ::GameAssets::Scripts::Level::EnvironmentRoot;

  LevelElements(std::int32_t index, Engine::Scene& scene, Root* environmentRoot) : _levelIndex(index), _scene(scene) {
    if (environmentRoot) _environmentRoot = *environmentRoot;
  }

  // Empty once the scene has been unloaded.
  Engine::Scene* Scene() const { return _scene.Get(); }
  Root* EnvironmentRoot() const { return _environmentRoot.Get(); }
  std::int32_t LevelIndex() const { return _levelIndex; }

private:
  std::int32_t _levelIndex = 0;
  Engine::Ref<Engine::Scene> _scene;
  Engine::Ref<Root> _environmentRoot;
};

}  // namespace GameAssets::Scripts::Level
