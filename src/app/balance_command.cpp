/*
 * Plays a batch of simulated duels, one for each chosen level, profile and run, and turns them
 * into a results file, two plots and a Markdown report. RunBalanceCommand checks the options,
 * assets, levels, profiles and output path first, so bad input ends the command before a duel is
 * played. A single flat index names each duel: it gives the level, profile, run and seed, and it
 * tells Progress which level has moved on. Duels come back from RunInWorkers as text lines, which
 * are parsed again for the table and kept word for word for results.jsonl. The output folder is
 * not touched until every line has parsed.
 */
#include "app/balance_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>
#include <thread>

#include <unistd.h>

#include "app/balance_duel.h"
#include "app/balance_options.h"
#include "app/balance_plots.h"
#include "app/balance_profile.h"
#include "app/balance_report.h"
#include "app/balance_results.h"
#include "app/balance_workers.h"
#include "levels/level_system.h"
#include "platform/assets/asset_database.h"
#include "platform/core/random.h"

namespace App {
namespace {

// Status 2 also covers a level the game lacks, a profile that does not load and an --out that is
// not a folder; status 1 is for failures past the user's input, engine errors included.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;
constexpr const char* kPrefix = "cardduel balance: ";
constexpr const char* kWinRatePlot = "win_rate.svg";
constexpr const char* kLengthPlot = "duel_length.svg";

// "1-3,5" for the levels 1, 2, 3 and 5.
std::string LevelsText(const std::vector<int>& levels) {
  std::string text;
  // The loop has no step of its own: i jumps past each stretch of consecutive levels. For 1, 2, 3,
  // 5 the first pass stops at j = 2 and adds "1-3", then i = 3 adds ",5". Unsorted input is not
  // reordered, so 3, 1, 2 gives "3,1-2".
  for (std::size_t i = 0; i < levels.size();) {
    std::size_t j = i;
    while (j + 1 < levels.size() && levels[j + 1] == levels[j] + 1) ++j;
    text += (text.empty() ? "" : ",") + std::to_string(levels[i]);
    if (j > i) text += "-" + std::to_string(levels[j]);
    i = j + 1;
  }
  return text;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
  return text;
}

// Shows how far the run is: on a terminal one line that rewrites itself, else a line per level
// once all of its duels are in.
class Progress {
public:
  // Keeps references to err and levels, so both must outlive it. perLevel must not be zero, since
  // Done divides by it.
  Progress(std::ostream& err, bool terminal, std::size_t total, const std::vector<int>& levels, std::size_t perLevel)
      : _err(err), _terminal(terminal), _total(total), _levels(levels), _perLevel(perLevel),
        _levelDone(levels.size(), 0), _start(Clock::now()) {}

  // Duels may finish in any order: index only picks the level, while the overall count comes from
  // the number of calls.
  void Done(std::size_t index) {
    ++_done;
    const double seconds = std::chrono::duration<double>(Clock::now() - _start).count();
    const double rate = seconds > 0 ? static_cast<double>(_done) / seconds : 0.0;
    const std::size_t level = index / _perLevel;
    if (_terminal) {
      // Redraws at most every 100 ms, but the last duel always gets through, because its line
      // carries the final count and the closing newline.
      if (_done != _total && Clock::now() - _shown < std::chrono::milliseconds(100)) return;
      _shown = Clock::now();
      // With 50 of 200 duels done in 10 s the rate is 5 a second, so 150 / 5 = 30 s are left.
      const double left = rate > 0 ? static_cast<double>(_total - _done) / rate : 0.0;
      char line[160];
      // The carriage return goes back over the old line, and the trailing spaces cover what a
      // longer one left behind.
      std::snprintf(line, sizeof line, "\r%s%zu/%zu duels, %.1f duels/s, %.0f s left   ", kPrefix, _done, _total,
                    rate, left);
      _err << line << (_done == _total ? "\n" : "") << std::flush;
    } else if (++_levelDone[level] == _perLevel) {
      char line[160];
      std::snprintf(line, sizeof line, "%slevel %d done: %zu/%zu duels, %.1f duels/s", kPrefix, _levels[level], _done,
                    _total, rate);
      _err << line << '\n' << std::flush;
    }
  }

private:
  using Clock = std::chrono::steady_clock;
  std::ostream& _err;
  bool _terminal;
  std::size_t _total;
  const std::vector<int>& _levels;
  std::size_t _perLevel;
  std::vector<std::size_t> _levelDone;
  std::size_t _done = 0;
  Clock::time_point _start, _shown{};
};

// Closing before the check matters: buffered text may reach the disk only then, and a failed write
// shows up in fail(). A file that did not open fails the same way.
bool WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << text;
  file.close();
  return !file.fail();
}

}  // namespace

int RunBalanceCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  BalanceOptions options;
  std::string error;
  if (!ParseBalanceOptions(line.words, options, error)) {
    err << kPrefix << error << " (cardduel balance --help)\n";
    return kBadCommandLine;
  }
  if (options.help) {
    out << kBalanceUsage;
    return kOk;
  }

  const std::filesystem::path root = ResolveAssetRoot(line.assetRoot);
  // Set before loading so that draws made meanwhile follow --seed; PlayDuel sets the generator
  // again for each duel.
  Engine::Random::InitState(options.seed);
  Engine::AssetDatabase assets(root);
  Engine::LoadReport report;
  if (!assets.LoadAll(report, false)) {
    err << report.Format() << '\n' << kPrefix << "the assets have problems; nothing ran\n";
    return kFailed;
  }
  const BraskGame::LevelSystem::LevelSystem* levelSystem = FindLevelSystem(assets);
  const int levelCount = levelSystem ? levelSystem->TotalLevelCount() : 0;
  // PlayDuel takes the first scene without checking, so an empty scene list has to stop here. A
  // missing level system counts as zero levels.
  if (assets.Settings().scenes.empty() || levelCount == 0) {
    err << kPrefix << "the project has no levels to play; nothing ran\n";
    return kFailed;
  }
  std::vector<int> levels;
  if (options.levels) {
    levels = *options.levels;
  } else {
    for (int level = 1; level <= levelCount; ++level) levels.push_back(level);
  }
  std::vector<int> missing;
  for (const int level : levels) {
    if (level > levelCount) missing.push_back(level);
  }
  if (!missing.empty()) {
    // LevelsText joins only neighbours, so 9, 7, 8 must be sorted to read "7-9".
    std::sort(missing.begin(), missing.end());
    err << kPrefix << "--levels: the game has levels 1-" << levelCount << "; there is no level "
        << LevelsText(missing) << '\n';
    return kBadCommandLine;
  }
  // Sized once and not changed afterwards, because each DuelSetup points into this vector.
  std::vector<PlayerProfile> profiles(options.profiles.size());
  for (std::size_t p = 0; p < profiles.size(); ++p) {
    if (!LoadPlayerProfile(root, options.profiles[p], profiles[p], error)) {
      err << kPrefix << error << '\n';
      return kBadCommandLine;
    }
  }
  const Engine::Vector2 projectScreen = assets.Settings().screenSize;
  const std::array<int, 2> screen = options.screen.value_or(
      std::array<int, 2>{static_cast<int>(projectScreen.x), static_cast<int>(projectScreen.y)});
  const std::filesystem::path outDir = options.out;
  std::error_code ec;
  // Checked early so that a wrong path does not cost a whole run. A path that does not exist yet
  // passes and is created at the end.
  if (std::filesystem::exists(outDir, ec) && !std::filesystem::is_directory(outDir, ec)) {
    err << kPrefix << "--out: " << options.out << " is there and is not a folder\n";
    return kBadCommandLine;
  }
  // hardware_concurrency may return 0 when the count is unknown; the run then uses one job.
  const int jobs = options.jobs.value_or(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));

  // Level-major, then profile, then run: the order of results.jsonl.
  const std::size_t perProfile = static_cast<std::size_t>(options.runs);
  const std::size_t perLevel = perProfile * profiles.size();
  const std::size_t total = perLevel * levels.size();
  // With 3 runs and 2 profiles, perProfile is 3 and perLevel is 6, so index 10 is levels[1],
  // profiles[1], run 1.
  auto recordAt = [&](std::size_t index) {
    DuelRecord record;
    record.level = levels[index / perLevel];
    record.profile = profiles[(index % perLevel) / perProfile].name;
    record.run = static_cast<int>(index % perProfile);
    record.seed = DuelSeed(options.seed, record.level, record.profile, record.run);
    return record;
  };
  auto play = [&](std::size_t index) {
    DuelRecord record = recordAt(index);
    DuelSetup setup;
    setup.assets = &assets;
    setup.level = record.level;
    setup.profile = &profiles[(index % perLevel) / perProfile];
    setup.seed = record.seed;
    setup.screen = screen;
    record.result = PlayDuel(setup);
    return ResultLine(record);
  };

  // A caller's own stream gets plain lines even when standard error is a terminal.
  const bool terminal = &err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
  Progress progress(err, terminal, total, levels, perLevel);
  err << std::flush;
  std::vector<std::string> lines;
  if (!RunInWorkers(total, jobs, play, [&progress](std::size_t index) { progress.Done(index); }, lines, error)) {
    err << kPrefix << error << "; nothing written\n";
    return kFailed;
  }

  std::vector<DuelRecord> records;
  std::string results;
  std::size_t errors = 0;
  for (const std::string& text : lines) {
    // One unreadable line drops the whole run rather than leaving a gap in the table.
    std::optional<DuelRecord> record = ReadResultLine(text);
    if (!record) {
      err << kPrefix << "a duel handed back a result that does not read: " << text << "; nothing written\n";
      return kFailed;
    }
    errors += record->result.errors;
    records.push_back(std::move(*record));
    results += text + '\n';
  }
  const BalanceTable table = TableOf(levels, options.profiles, records);
  ReportSettings settings;
  // Built from the values in effect, so defaults are spelled out. --jobs and --out are left out;
  // neither enters a duel's seed or setup.
  settings.command = "cardduel balance --levels " + LevelsText(levels) + " --profiles " + Joined(options.profiles) +
                     " --runs " + std::to_string(options.runs) + " --seed " + std::to_string(options.seed) +
                     " --screen " + std::to_string(screen[0]) + "x" + std::to_string(screen[1]);
  settings.runs = options.runs;
  settings.seed = options.seed;
  settings.screen = screen;
  settings.winRatePlot = kWinRatePlot;
  settings.lengthPlot = kLengthPlot;

  std::filesystem::create_directories(outDir, ec);
  // The report goes last, so it is written only once the results and both plots are. Files
  // finished before a failure stay in the folder.
  if (ec || !WriteFile(outDir / "results.jsonl", results) || !WriteFile(outDir / kWinRatePlot, WinRatePlot(table)) ||
      !WriteFile(outDir / kLengthPlot, LengthPlot(table)) ||
      !WriteFile(outDir / "report.md", ReportMarkdown(table, settings))) {
    err << kPrefix << "could not write the report to " << options.out << '\n';
    return kFailed;
  }
  out << "wrote " << (outDir / "report.md").string() << " (" << total << " duels)\n";
  // The report is kept even when duels had engine errors, but the exit status still tells a script
  // about them.
  if (errors > 0) {
    err << kPrefix << "the engine reported " << errors << " errors in the duels (see results.jsonl)\n";
    return kFailed;
  }
  return kOk;
}

}  // namespace App
