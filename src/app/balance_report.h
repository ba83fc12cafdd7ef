#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/balance_plots.h"

namespace App {

// What the report says about how it was made, so a reader can make it again.
struct ReportSettings {
  std::string command;  // the command line that made it
  int runs = 0;
  std::uint64_t seed = 0;
  std::array<int, 2> screen{0, 0};
  std::string winRatePlot;  // file names of the plots beside the report
  std::string lengthPlot;
};

// report.md: how it was made, both plots, then a table per level with a row per profile.
std::string ReportMarkdown(const BalanceTable& table, const ReportSettings& settings);

}  // namespace App
