#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/balance_duel.h"

namespace App {

// One duel of a balance run: where it stands in the run and what it came to.
struct DuelRecord {
  int level = 1;
  std::string profile;
  int run = 0;  // 0-based within its level and profile
  std::uint64_t seed = 0;
  DuelResult result;
};

// The duel as one line of results.jsonl (no line break), with every figure the report uses.
std::string ResultLine(const DuelRecord& record);
// Reads a line ResultLine wrote; none when it does not fit.
std::optional<DuelRecord> ReadResultLine(const std::string& line);

// The figures of one level and profile.
struct ProfileFigures {
  int duels = 0, wins = 0, losses = 0, draws = 0;
  double winPercent = 0.0;
  // Game seconds from the start tap; none without a duel of that outcome. {p10, p50, p90}.
  std::optional<std::array<double, 3>> winSeconds, loseSeconds;
  // Every duel's length, wins, losses and draws alike: {p10, p25, p50, p75, p90}.
  std::array<double, 5> lengthSpread{};
  double scoresPerThrow = 0.0;          // 0 with no throw
  double directPercent = 0.0;           // of the player's throws, those straight at the board; 0 with no throw
  double cutsPerDuel = 0.0;
  double opponentScoresPerThrow = 0.0;  // 0 with no throw
  std::size_t errors = 0;
};

// The value below which `fraction` of the values lie, interpolated between the two nearest
// (0 is the least, 1 the greatest); the values need not be sorted. 0 for none.
double Percentile(std::vector<double> values, double fraction);

ProfileFigures FiguresOf(const std::vector<const DuelRecord*>& duels);

}  // namespace App
