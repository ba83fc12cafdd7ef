/*
 * Renders the finished figures of a balance run as one markdown string. The settings fill the
 * opening paragraph and the plot links, then a heading and a table follow for every level, with
 * one row per profile. The two helpers turn numbers into cell text, and nothing is computed here
 * except the error total under a table.
 */
#include "app/balance_report.h"

#include <cstdio>

namespace App {
namespace {

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// "5.3 (4.8–6.1)": the median with the 10th and 90th percentiles; a dash when no duel ended so.
std::string Spread(const std::optional<std::array<double, 3>>& seconds) {
  // The array runs p10, p50, p90, so the median at index 1 is printed first and the outer two go
  // in the brackets.
  if (!seconds) return "–";
  return Fixed((*seconds)[1], 1) + " (" + Fixed((*seconds)[0], 1) + "–" + Fixed((*seconds)[2], 1) + ")";
}

}  // namespace

std::string ReportMarkdown(const BalanceTable& table, const ReportSettings& settings) {
  std::string text = "# Balance report\n\n";
  text += "`" + settings.command + "`\n\n";
  text += std::to_string(settings.runs) + " duels per level and player, seed " + std::to_string(settings.seed) +
          ", screen " + std::to_string(settings.screen[0]) + " × " + std::to_string(settings.screen[1]) +
          ". Times are game seconds from the start tap to the win or the loss; a duel still going after 300 "
          "seconds is a draw. A direct throw is a swipe close enough to the line to the board for the card to "
          "fly straight at it. Every duel is a line of `results.jsonl`.\n\n";
  text += "![Win rate per level and player](" + settings.winRatePlot + ")\n\n";
  text += "![Duel length per level and player](" + settings.lengthPlot + ")\n\n";
  // Levels and profiles are matched to their figures by position alone: figures[l][p] must belong
  // to levels[l] and profiles[p].
  for (std::size_t l = 0; l < table.levels.size(); ++l) {
    text += "## Level " + std::to_string(table.levels[l]) + "\n\n";
    text += "| player | duels | win % | draws | time to win: median (10th–90th) | time to lose: median (10th–90th) "
            "| scores per throw | direct throws % | cuts per duel | opponent's scores per throw |\n";
    text += "|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n";
    for (std::size_t p = 0; p < table.profiles.size(); ++p) {
      const ProfileFigures& f = table.figures[l][p];
      text += "| " + table.profiles[p] + " | " + std::to_string(f.duels) + " | " + Fixed(f.winPercent, 1) + " | " +
              std::to_string(f.draws) + " | " + Spread(f.winSeconds) + " | " + Spread(f.loseSeconds) + " | " +
              Fixed(f.scoresPerThrow, 2) + " | " + Fixed(f.directPercent, 0) + " | " + Fixed(f.cutsPerDuel, 1) + " | " +
              Fixed(f.opponentScoresPerThrow, 2) + " |\n";
    }
    std::size_t errors = 0;
    for (const ProfileFigures& f : table.figures[l]) errors += f.errors;
    // Rows end with one line break, so the leading one here makes the blank line that closes the
    // table; without it the sentence would become another row.
    if (errors > 0) text += "\nThe engine reported " + std::to_string(errors) + " errors in these duels.\n";
    text += "\n";
  }
  return text;
}

}  // namespace App
