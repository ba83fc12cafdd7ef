#include "economy/in_game_panel.h"

#include <cstdint>

#include <fmt/format.h>

#include "platform/assets/type_builder.h"

namespace GameAssets::Scripts::UI {

void InGamePanel::OnEnable() {
  Engine::TextLabel* label = levelText.Get();
  const auto* system = gameLevelSystem.Get();
  if (!label || !system) return;
  // Widened first: the running number has no bound, and the largest int must not wrap around.
  const std::int64_t shown = static_cast<std::int64_t>(system->VirtualLevelIndexForUI()) + 1;
  label->SetText(fmt::format("Level {0}", shown));
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<InGamePanel>("InGamePanel")
      .Summary(
          "The level label: sets levelText to \"Level {0}\" filled with the running level number + 1 each time "
          "it is enabled.")
      .Field("levelText", &InGamePanel::levelText)
      .Required()
      .Field("gameLevelSystem", &InGamePanel::gameLevelSystem)
      .Required();
});

}  // namespace
}  // namespace GameAssets::Scripts::UI
