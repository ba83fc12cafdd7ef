#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/balance_player.h"
#include "app/balance_profile.h"

namespace Engine {
class AssetDatabase;
}
namespace BraskGame::LevelSystem {
class LevelSystem;
}

namespace App {

enum class DuelOutcome { Won, Lost, Draw };

// What one duel came to, as seen from the player's side.
struct DuelResult {
  DuelOutcome outcome = DuelOutcome::Draw;
  double startedAt = 0.0;  // game seconds from the run's start to the start tap taking effect
  double seconds = 0.0;    // game seconds from then to the win or loss (the cap for a draw)
  int swipes = 0;
  int throws = 0;          // cards the player's thrower let go
  int directThrows = 0;    // of them, swipes close enough to the board for a throw straight at it
  int scores = 0;          // of them, cards that stuck in the board
  int cuts = 0;            // parts the player's cards cut
  int opponentThrows = 0;
  int opponentScores = 0;
  std::size_t errors = 0;  // engine errors during the run
};

struct DuelSetup {
  // Loaded with LoadAll(report, false); the duel runs its loaded hooks again on a fresh save in
  // memory, as every headless run does.
  Engine::AssetDatabase* assets = nullptr;
  int level = 1;  // 1 is the first level of the first chapter
  const PlayerProfile* profile = nullptr;
  std::uint64_t seed = 0;  // the game's random generator; the player draws from its own stream
  std::array<int, 2> screen{1080, 1920};
  // A duel still going this many game seconds after its start tap is a draw.
  double capSeconds = 300.0;
};

// The game's level catalogue among the loaded assets, or null.
BraskGame::LevelSystem::LevelSystem* FindLevelSystem(const Engine::AssetDatabase& assets);

// Plays one whole duel headless in this process, from the start scene to the win, the loss or the
// cap, and stops there. The finger events the player made go to `events` when given.
DuelResult PlayDuel(const DuelSetup& setup, std::vector<PlayerEvent>* events = nullptr);

// The seeds of one duel, from the run's seed and the duel's place: the same whatever else runs.
std::uint64_t DuelSeed(std::uint64_t seed, int level, const std::string& profile, int run);
std::uint64_t PlayerSeed(std::uint64_t duelSeed);

}  // namespace App
