#pragma once

#include "levels/level_system.h"

namespace GameAssets::Scripts::Level {

// The game's level system: the type gameplay and interface components reference. Every entry of
// its catalogue is a GameLevel; its type registration, which checks that, lives with GameLevel.
class GameLevelSystem final : public BraskGame::LevelSystem::LevelSystem {
public:
  explicit GameLevelSystem(std::string name = {}) : LevelSystem(std::move(name)) {}
};

}  // namespace GameAssets::Scripts::Level
