// `cardduel balance` against its peer: the same duels played one by one as `cardduel headless`
// runs them. The duels are level 1 with the careful player, K of them with their own seeds. For
// the peer each duel's finger events, as the model player made them, become a headless script
// that runs for the duel's length with the duel's seed, in two forms: the program started for
// each duel, as a designer would script it, and the headless runner called in this process,
// which saves the start of a program but still loads the assets for every run. The balance
// command plays the same K duels with 1, 2, 4 ... jobs (--jobs_list=1,2,4 by default; give more
// only on a quiet machine) and writes its report.
// Figures are medians of the repetitions: milliseconds of wall time per duel; the command's per
// duel at --jobs 1 as a ratio to the program run's (goal: within 1.3) and to the in-process
// run's; duels per second for each --jobs with the speed-up over --jobs 1. Processor time per
// duel (this process, its threads and its duel processes) is printed beside the wall time: on a
// busy machine a duel process waits to be scheduled, which wall time counts and processor time
// does not. --duels=N plays N duels instead of 16.
// Run in release: build/release/bench/balance_bench
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/median_reporter.h"
#include "support/smoke_run.h"
#include "support/temp_folder.h"
#include "app/balance_command.h"
#include "app/balance_duel.h"
#include "app/balance_profile.h"
#include "app/command_line.h"
#include "app/headless_command.h"
#include "platform/assets/asset_database.h"
#include "platform/core/random.h"

namespace {

constexpr std::uint64_t kSeed = 0;
constexpr const char* kProfile = "careful";

int g_duelCount = 16;
std::vector<int> g_jobs = {1, 2, 4};
TestSupport::TempFolder* g_folder = nullptr;

struct RecordedDuel {
  std::string scriptPath;
  std::string seconds;  // the run's length: the start tap and the duel, and a frame
  std::uint64_t seed = 0;
};
std::vector<RecordedDuel> g_duels;

// Processor seconds this process and its finished children have used, threads included.
double ProcessorSeconds() {
  double total = 0;
  for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
    rusage usage{};
    getrusage(who, &usage);
    total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  }
  return total;
}

// Processor milliseconds per duel of each repetition, by benchmark.
std::map<std::string, std::vector<double>> g_processor;

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

class NullBuffer final : public std::streambuf {
protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::string Shortest(double value) {
  char text[64];
  const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
  return std::string(text, end);
}

std::string Pixel(const Engine::Vector2& position) {
  return "[" + Shortest(position.x) + ", " + Shortest(position.y) + "]";
}

// The events as a headless script: each step at the game time of the frame it was made in.
std::string ScriptOf(const std::vector<App::PlayerEvent>& events) {
  std::string script = "[";
  for (const App::PlayerEvent& event : events) {
    const char* action = "tap";
    switch (event.kind) {
      case App::PlayerEvent::Kind::Tap: action = "tap"; break;
      case App::PlayerEvent::Kind::Down: action = "fingerDown"; break;
      case App::PlayerEvent::Kind::Move: action = "fingerMove"; break;
      case App::PlayerEvent::Kind::Up: action = "fingerUp"; break;
    }
    script += std::string(script.size() > 1 ? ",\n " : "") + "{\"at\": " + Shortest(event.at) + ", \"" + action +
              "\": " + Pixel(event.position) + ", \"finger\": " + std::to_string(event.finger) + "}";
  }
  return script + "]\n";
}

// Plays each duel once in this process to learn its events and length.
bool RecordDuels() {
  App::PlayerProfile profile;
  std::string error;
  const std::string root = App::ResolveAssetRoot(std::nullopt);
  if (!App::LoadPlayerProfile(root, kProfile, profile, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  for (int run = 0; run < g_duelCount; ++run) {
    Engine::Random::InitState(kSeed);
    Engine::AssetDatabase assets(root);
    Engine::LoadReport report;
    if (!assets.LoadAll(report, false)) {
      std::fprintf(stderr, "%s\n", report.Format().c_str());
      return false;
    }
    App::DuelSetup setup;
    setup.assets = &assets;
    setup.level = 1;
    setup.profile = &profile;
    setup.seed = App::DuelSeed(kSeed, 1, kProfile, run);
    std::vector<App::PlayerEvent> events;
    const App::DuelResult result = App::PlayDuel(setup, &events);
    RecordedDuel& duel = g_duels.emplace_back();
    duel.scriptPath = g_folder->File("duel" + std::to_string(run) + ".json");
    std::ofstream(duel.scriptPath, std::ios::trunc) << ScriptOf(events);
    duel.seconds = Shortest(result.startedAt + result.seconds + 1.0 / 60.0);
    duel.seed = setup.seed;
  }
  return true;
}

void BM_HeadlessPeer(benchmark::State& state) {
  NullBuffer discard;
  std::ostream trace(&discard);
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    for (const RecordedDuel& duel : g_duels) {
      App::CommandLine line;
      line.command = "headless";
      line.words = {"--script", duel.scriptPath, "--seconds", duel.seconds, "--seed", std::to_string(duel.seed)};
      std::ostringstream err;
      if (App::RunHeadlessCommand(line, trace, err) != 0) {
        state.SkipWithError(("the headless run failed: " + err.str()).c_str());
        return;
      }
    }
    g_processor["BM_HeadlessPeer"].push_back((ProcessorSeconds() - before) * 1000.0 / static_cast<double>(g_duels.size()));
  }
  state.counters["duels"] = static_cast<double>(g_duels.size());
}

// The program beside the benchmarks' folder (build/release/cardduel), or empty.
std::string ProgramPath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path program = self.parent_path().parent_path() / "cardduel";
  return std::filesystem::exists(program, ec) ? program.string() : std::string();
}

extern "C" char** environ;

// The peer as a player of the game runs it: `cardduel headless` started as a program for each
// duel, its trace thrown away.
void BM_HeadlessProgram(benchmark::State& state) {
  const std::string program = ProgramPath();
  if (program.empty()) {
    state.SkipWithError("no cardduel program beside the benchmarks");
    return;
  }
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    for (const RecordedDuel& duel : g_duels) {
      const std::string seed = std::to_string(duel.seed);
      std::vector<std::string> words = {program, "headless", "--script", duel.scriptPath, "--seconds", duel.seconds,
                                        "--seed", seed, "--trace", "/dev/null"};
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      pid_t pid = 0;
      int status = 0;
      if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0 ||
          waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        state.SkipWithError("the headless program failed");
        return;
      }
    }
    g_processor["BM_HeadlessProgram"].push_back((ProcessorSeconds() - before) * 1000.0 /
                                                static_cast<double>(g_duels.size()));
  }
  state.counters["duels"] = static_cast<double>(g_duels.size());
}

std::string BalanceName(int jobs) { return "BM_Balance_jobs" + std::to_string(jobs); }

void BM_Balance(benchmark::State& state, int jobCount) {
  const std::string jobs = std::to_string(jobCount);
  for (auto _ : state) {
    const double before = ProcessorSeconds();
    App::CommandLine line;
    line.command = "balance";
    line.words = {"--levels", "1",      "--profiles", kProfile, "--runs", std::to_string(g_duelCount), "--seed",
                  std::to_string(kSeed), "--jobs", jobs, "--out", g_folder->File("report" + jobs)};
    std::ostringstream out, err;
    if (App::RunBalanceCommand(line, out, err) != 0) {
      state.SkipWithError(("the balance run failed: " + err.str()).c_str());
      return;
    }
    g_processor[BalanceName(jobCount)].push_back((ProcessorSeconds() - before) * 1000.0 / g_duelCount);
  }
  state.counters["duels"] = static_cast<double>(g_duelCount);
}

// Takes --duels=N and --jobs_list=1,2,4 out of the command line.
bool ReadOwnFlags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg(argv[i]);
    if (arg.starts_with("--duels=")) {
      g_duelCount = std::atoi(argv[i] + 8);
      if (g_duelCount < 1) return false;
    } else if (arg.starts_with("--jobs_list=")) {
      g_jobs.clear();
      std::string_view list = arg.substr(12);
      while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const int jobs = std::atoi(std::string(list.substr(0, comma)).c_str());
        if (jobs < 1) return false;
        g_jobs.push_back(jobs);
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
      }
      if (g_jobs.empty()) return false;
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!ReadOwnFlags(argc, argv)) {
    std::fprintf(stderr, "balance_bench: --duels=N takes a number from 1, --jobs_list=1,2,4 numbers from 1\n");
    return 2;
  }
  const bool smoke = BenchSupport::IsSmokeRun(argc, argv);
  if (smoke) {
    g_duelCount = 2;
    g_jobs = {1, 2};
  }
  TestSupport::TempFolder folder;
  g_folder = &folder;
  if (!RecordDuels()) return 1;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const int repetitions = smoke ? 1 : 5;
  benchmark::RegisterBenchmark("BM_HeadlessPeer", BM_HeadlessPeer)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_HeadlessProgram", BM_HeadlessProgram)
      ->Iterations(1)
      ->Repetitions(repetitions)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  for (const int jobs : g_jobs) {
    benchmark::RegisterBenchmark(BalanceName(jobs).c_str(), BM_Balance, jobs)
        ->Iterations(1)
        ->Repetitions(repetitions)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
  }
  BenchSupport::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double duels = static_cast<double>(g_duelCount);
  const double peer = reporter.Median("BM_HeadlessPeer") / duels;
  const double single = reporter.Median(BalanceName(g_jobs.front())) / duels;
  if (peer <= 0 || single <= 0) return 1;
  std::printf("%d duels of level 1, player %s%s\n", g_duelCount, kProfile,
              reporter.Repeated() ? " (medians of 5 repetitions)" : "");
  const double peerProcessor = Median(g_processor["BM_HeadlessPeer"]);
  const double singleProcessor = Median(g_processor[BalanceName(g_jobs.front())]);
  std::printf("  cardduel headless, one run per duel: %.2f ms a duel (%.2f ms of processor time)\n", peer,
              peerProcessor);
  const double program = reporter.Median("BM_HeadlessProgram") / duels;
  const double programProcessor = Median(g_processor["BM_HeadlessProgram"]);
  if (program > 0) {
    std::printf("  cardduel headless, the program started for each duel: %.2f ms a duel (%.2f ms of processor time)\n",
                program, programProcessor);
  }
  std::printf("  cardduel balance --jobs %d: %.2f ms a duel; processor time %.2f ms\n", g_jobs.front(), single,
              singleProcessor);
  if (program > 0) {
    std::printf("    %.2f x the program run (goal at most 1.3 x); processor time %.2f x\n", single / program,
                singleProcessor / programProcessor);
  }
  std::printf("    %.2f x the in-process run; processor time %.2f x\n", single / peer, singleProcessor / peerProcessor);
  for (const int jobs : g_jobs) {
    const double perDuel = reporter.Median(BalanceName(jobs)) / duels;
    if (perDuel <= 0) continue;
    std::printf("  --jobs %2d: %7.1f duels/s, %.2f x --jobs %d (%.0f %% of linear); %.2f ms of processor time a duel\n",
                jobs, 1000.0 / perDuel, single / perDuel, g_jobs.front(),
                100.0 * single / perDuel / jobs * g_jobs.front(), Median(g_processor[BalanceName(jobs)]));
  }
  return 0;
}
