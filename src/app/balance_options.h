#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// The words of `cardduel balance`; --assets belongs to the program and is read before.
struct BalanceOptions {
  static constexpr int MaxRuns = 100000;
  static constexpr int MaxJobs = 1024;

  std::optional<std::vector<int>> levels;  // --levels 1-3,5: 1-based, in the order given; all levels without it
  std::vector<std::string> profiles{"careful", "casual", "sloppy", "idle"};  // --profiles a,b
  int runs = 40;                            // --runs N per level and profile
  std::uint64_t seed = 0;                   // --seed N
  std::optional<std::array<int, 2>> screen; // --screen WxH; the project's screen without it
  std::optional<int> jobs;                  // --jobs N; the machine's cores without it
  std::string out = "balance";              // --out DIR
  bool help = false;
};

// False, with the reason in `error` (one line), when the words do not make a valid command.
bool ParseBalanceOptions(const std::vector<std::string>& words, BalanceOptions& options, std::string& error);

inline constexpr const char* kBalanceUsage =
    "usage: cardduel balance [--assets DIR] [--levels 1-12] [--profiles careful,casual,sloppy,idle]\n"
    "                        [--runs 40] [--seed N] [--screen WxH] [--jobs N] [--out DIR]\n"
    "Plays every level with every model player many times, headless, and writes DIR/report.md,\n"
    "DIR/results.jsonl (one line per duel) and the report's plots (SVG).\n"
    "  --levels L      levels to play: numbers and ranges, 1 for the first (default: every level)\n"
    "  --profiles P    model players, files players/NAME.json of the asset root\n"
    "                  (default careful,casual,sloppy,idle)\n"
    "  --runs N        duels per level and player (default 40)\n"
    "  --seed N        seed of the whole report (default 0); each duel's seed comes from it\n"
    "  --screen WxH    screen size in pixels (default: the project's screen)\n"
    "  --jobs N        duels played at once, each in its own process (default: the machine's cores)\n"
    "  --out DIR       where the report goes (default ./balance)\n"
    "A duel runs from its start tap to its end, at most 300 game seconds (then it is a draw).\n"
    "The same words give the same results.jsonl whatever --jobs is.\n"
    "exit status: 0 written, 1 a duel or a write failed, 2 the command line, a level or a profile is wrong\n";

}  // namespace App
