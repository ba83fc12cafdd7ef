#pragma once

#include "levels/game_level.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace GameAssets::Scripts::Level {

// Marks the root object of a level's environment; the loader finds it among the level scene's
// root objects and hands it the current level after every completed load.
class EnvironmentRoot final : public Engine::Component {
public:
  // A place for per-level set-up of the environment; it does nothing of its own.
  void Init(Engine::Ref<GameLevel> level);
};

}  // namespace GameAssets::Scripts::Level
