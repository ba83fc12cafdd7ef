#pragma once

#include "levels/game_level_system.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

namespace GameAssets::Scripts::UI {

// The level label: "Level N" with N the running level number + 1, filled in each time the panel
// is enabled and not refreshed while it stays enabled.
class InGamePanel final : public Engine::Component {
public:
  // Authored.
  Engine::Ref<Engine::TextLabel> levelText;
  Engine::Ref<GameAssets::Scripts::Level::GameLevelSystem> gameLevelSystem;

  void OnEnable() override;
};

}  // namespace GameAssets::Scripts::UI
