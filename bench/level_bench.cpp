// Moving on to the next level: LevelSystem.ProceedToNextLevel on a catalogue of 3 chapters of
// 10 levels with both passed channels heard, on a save file in a temporary folder. Each call
// commits its store writes ("chapter", "level", "virtualLevel") in one transaction, so its cost is
// the store's; the peers, measured in the same run, are the same three values as one SetInts call
// (the ratio shows what the level system adds on top) and as three SetInt calls, three commits. Wall time, since the writes wait on the disk; the disk's latency
// drifts, so compare the two with --benchmark_enable_random_interleaving=true.
// Run in release: build/release/bench/level_bench
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "support/median_reporter.h"
#include "support/temp_folder.h"
#include "levels/level.h"
#include "levels/level_system.h"
#include "platform/store/save_store.h"
#include "signals/game_event_base.h"

namespace {

using BraskFramework::Game::LevelSystem::Level;
using BraskGame::LevelSystem::LevelSystem;

constexpr int Chapters = 3;
constexpr int LevelsPerChapter = 10;

using TestSupport::TempFolder;

// A save file installed as the run's store.
struct BenchStore {
  explicit BenchStore(benchmark::State& state) {
    if (!store->IsPersistent()) state.SkipWithError("could not open a save file");
  }
  TempFolder folder;
  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::Open(folder.File("save.db"));
  Engine::SaveStore::CurrentScope scope{*store};
};

void BM_ProceedToNextLevel(benchmark::State& state) {
  BenchStore bench(state);
  Corvane::IntGameEvent levelPassed("OnLevelPassed");
  Corvane::IntGameEvent chapterPassed("OnChapterPassed");
  std::int64_t heard = 0;
  levelPassed.AddListener(Engine::Callback<std::int32_t>([&heard](std::int32_t value) { heard += value; }));
  chapterPassed.AddListener(Engine::Callback<std::int32_t>([&heard](std::int32_t value) { heard += value; }));
  std::vector<std::unique_ptr<Level>> entries;
  LevelSystem system("LevelSystem");
  system.onLevelPassed = &levelPassed;
  system.onChapterPassed = &chapterPassed;
  for (int c = 0; c < Chapters; ++c) {
    LevelSystem::SubLevel chapter;
    for (int i = 0; i < LevelsPerChapter; ++i) {
      entries.push_back(std::make_unique<Level>("Level" + std::to_string(entries.size() + 1)));
      chapter.levels.emplace_back(entries.back().get());
    }
    system.levels.push_back(chapter);
  }
  system.OnLoaded();
  for (auto _ : state) system.ProceedToNextLevel();
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_ProceedToNextLevel)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The peer: the three committed writes alone, with the values the level system writes. A write
// that stores the value already there costs far less (no page changes, so nothing to sync), and
// the chapter key mostly does that, here as in the level system.
void BM_ThreeSetInts(benchmark::State& state) {
  BenchStore bench(state);
  int running = 0;
  for (auto _ : state) {
    ++running;
    const int global = running % (Chapters * LevelsPerChapter);
    bench.store->SetInt("chapter", global / LevelsPerChapter);
    bench.store->SetInt("level", global % LevelsPerChapter);
    bench.store->SetInt("virtualLevel", running);
  }
}
BENCHMARK(BM_ThreeSetInts)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The same values in one transaction, as the level system writes them.
void BM_SetIntsTogether(benchmark::State& state) {
  BenchStore bench(state);
  int running = 0;
  for (auto _ : state) {
    ++running;
    const int global = running % (Chapters * LevelsPerChapter);
    bench.store->SetInts(
        {{"chapter", global / LevelsPerChapter}, {"level", global % LevelsPerChapter}, {"virtualLevel", running}});
  }
}
BENCHMARK(BM_SetIntsTogether)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double peer = reporter.Median("BM_ThreeSetInts");
  const double together = reporter.Median("BM_SetIntsTogether");
  const double found = reporter.Median("BM_ProceedToNextLevel");
  if (peer > 0.0 && together > 0.0 && found >= 0.0) {
    std::printf("BM_ProceedToNextLevel: median %.1f us, %.2f x one SetInts of three (%.1f us), %.2f x three SetInt "
                "calls (%.1f us)\n",
                found, found / together, together, found / peer, peer);
  }
  return 0;
}
