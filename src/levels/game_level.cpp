/*
 * Registers the game's level entry and its level system as data assets during static
 * initialization, and attaches a check to the level system. The check walks the entries chapter by
 * chapter and reports, by its path in the asset, an entry that is some other kind of Level.
 */
#include "levels/game_level.h"

#include <string>

#include "levels/game_level_system.h"
#include "platform/assets/type_builder.h"

namespace GameAssets::Scripts::Level {
namespace {

// The game level system is registered here rather than with the level system, beside the entry
// type its check asks for.
void CheckEntriesAreGameLevels(const GameLevelSystem& system, Engine::ValidationContext& context) {
  for (std::size_t chapter = 0; chapter < system.levels.size(); ++chapter) {
    const auto& entries = system.levels[chapter].levels;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const auto* entry = entries[i].Get();
      // An unassigned entry is passed over here; only one that is set but is not a GameLevel is
      // reported. Entry 2 of chapter 0 would be reported at /levels/0/levels/2.
      if (!entry || dynamic_cast<const GameLevel*>(entry)) continue;
      context.ErrorAt("/levels/" + std::to_string(chapter) + "/levels/" + std::to_string(i),
                      "expected a GameLevel, found a plain Level; the opponent would play it without its tuning");
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<GameLevel>("GameLevel")
      .Base("Level")
      .Summary("A level of this game: a catalogue entry with the opponent's aim scatter and throw interval.")
      .Field("aiRandomThrowValue", &GameLevel::aiRandomThrowValue)
      .Field("aiThrowInterval", &GameLevel::aiThrowInterval);
  Engine::RegisterDataAsset<GameLevelSystem>("GameLevelSystem")
      .Base("LevelSystem")
      .Summary("The game's level system; every entry of its catalogue is a GameLevel.")
      .Validate(&CheckEntriesAreGameLevels);
});

}  // namespace
}  // namespace GameAssets::Scripts::Level
