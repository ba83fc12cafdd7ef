#pragma once

#include <string>
#include <vector>

#include "app/balance_results.h"

namespace App {

// The figures of a balance run: one row per level, one column per profile, in the run's order.
struct BalanceTable {
  std::vector<int> levels;
  std::vector<std::string> profiles;
  std::vector<std::vector<ProfileFigures>> figures;  // [level][profile]
};

BalanceTable TableOf(const std::vector<int>& levels, const std::vector<std::string>& profiles,
                     const std::vector<DuelRecord>& records);

// Plots as stand-alone SVG documents, drawn on white with their own legend, so they read the
// same in a browser, an editor's preview or a code host's page.
// Win % per level, one bar per profile.
std::string WinRatePlot(const BalanceTable& table);
// Duel lengths per level, one box per profile: 10th to 90th percentile whiskers, the middle half
// as the box, the median as its line.
std::string LengthPlot(const BalanceTable& table);

}  // namespace App
