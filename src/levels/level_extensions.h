#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "levels/level_elements.h"
#include "platform/core/scene.h"

namespace GameAssets::Scripts::Level::LevelExtensions {

// "Level1", "Level2", ...: the scene of a 1-based level number, without leading zeros.
std::string LevelSceneName(std::int32_t number);

// The elements of a loaded level scene: the first root object, in root order, that itself carries
// an EnvironmentRoot (children are not searched).
LevelElements GetNextLevelElements(Engine::Scene& scene, std::int32_t index);

// Loads "Level{index}" beside the loaded scenes; when the load completes, hands the scene of that
// name to onCompleted. A load the engine refused hands nothing.
void LoadLevelAsync(std::int32_t index, std::function<void(Engine::Scene&)> onCompleted);

}  // namespace GameAssets::Scripts::Level::LevelExtensions
