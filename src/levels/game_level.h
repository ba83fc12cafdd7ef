#pragma once

#include <string>

#include "levels/level.h"

namespace GameAssets::Scripts::Level {

// The game's catalogue entry: a level with the opponent's aim scatter and throw interval.
class GameLevel final : public BraskFramework::Game::LevelSystem::Level {
public:
  explicit GameLevel(std::string name = {}) : Level(std::move(name)) {}

  // World units either side of the target's x and, independently, its y.
  float aiRandomThrowValue = 5.0f;
  // Game-time seconds from choosing a target to starting the throw animation.
  float aiThrowInterval = 0.15f;

  float AIRandomThrowValue() const { return aiRandomThrowValue; }
  float AIThrowInterval() const { return aiThrowInterval; }
};

}  // namespace GameAssets::Scripts::Level
