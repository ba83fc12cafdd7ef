// Save store latency. SetInt is a committed, fsynced transaction, so it is measured in wall time
// on a file on this machine's disk; GetInt of an existing key should stay under 2 us.
// Run in release: build/release/bench/store_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "support/temp_folder.h"
#include "platform/store/save_store.h"
#include "platform/store/sqlite_memory.h"

namespace {

using TestSupport::TempFolder;

std::unique_ptr<Engine::SaveStore> OpenBenchStore(benchmark::State& state, const TempFolder& folder) {
  auto store = Engine::SaveStore::Open(folder.File("save.db"));
  if (!store->IsPersistent()) state.SkipWithError("could not open a save file");
  // A save of realistic size, so lookups go through a real index.
  for (int i = 0; i < 200; ++i) store->SetInt("card.unlocked." + std::to_string(i), i);
  return store;
}

void BM_SetInt(benchmark::State& state) {
  TempFolder folder;
  auto store = OpenBenchStore(state, folder);
  int value = 0;
  for (auto _ : state) {
    if (!store->SetInt("progress.wins", ++value)) {
      state.SkipWithError("SetInt failed");
      break;
    }
  }
}
BENCHMARK(BM_SetInt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GetInt(benchmark::State& state) {
  TempFolder folder;
  auto store = OpenBenchStore(state, folder);
  for (auto _ : state) benchmark::DoNotOptimize(store->GetInt("card.unlocked.137"));
}
BENCHMARK(BM_GetInt)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same lookup as a prepared query on the file, which is what a read cost before
// the store kept its values in memory (each read takes the WAL read lock).
void BM_PreparedQueryOnFile(benchmark::State& state) {
  TempFolder folder;
  OpenBenchStore(state, folder);
  sqlite3* db = nullptr;
  sqlite3_open_v2(folder.File("save.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &statement, nullptr);
  for (auto _ : state) {
    sqlite3_bind_text(statement, 1, "card.unlocked.137", -1, SQLITE_STATIC);
    if (sqlite3_step(statement) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(statement, 0));
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}
BENCHMARK(BM_PreparedQueryOnFile)->Unit(benchmark::kMicrosecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// SQLite's memory: a mix of the sizes a write asks for (cells, cursors, statement memory, a page),
// held a moment and given back, from the store's pool against the C library's malloc as the peer.
constexpr std::array<std::size_t, 8> kWriteSizes = {24, 56, 120, 200, 384, 1000, 4400, 72};

template <class Allocate, class Release>
void HoldAndRelease(benchmark::State& state, Allocate allocate, Release release) {
  std::array<void*, kWriteSizes.size()> held{};
  for (auto _ : state) {
    for (std::size_t i = 0; i < kWriteSizes.size(); ++i) held[i] = allocate(kWriteSizes[i]);
    benchmark::DoNotOptimize(held.data());
    for (void* memory : held) release(memory);
  }
}

void BM_SqlitePoolAllocations(benchmark::State& state) {
  Engine::SqliteMemoryPool pool(Engine::SqliteMemoryPool::Reserve{64, 64, 64, 64, 64, 64, 64, 64, 64, 8, 0, 0, 0});
  HoldAndRelease(
      state, [&pool](std::size_t size) { return pool.Allocate(size); }, [&pool](void* memory) { pool.Free(memory); });
}
BENCHMARK(BM_SqlitePoolAllocations)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MallocAllocations(benchmark::State& state) {
  HoldAndRelease(state, [](std::size_t size) { return std::malloc(size); }, [](void* memory) { std::free(memory); });
}
BENCHMARK(BM_MallocAllocations)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
