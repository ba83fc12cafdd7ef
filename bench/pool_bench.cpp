// The object pool: InstantiateItem on a pool of 3 entries of 100 items when a free item exists,
// against placing and activating a known object directly, measured in the same run. Each call is
// paired with the item's return (a deactivation) so the pool stays in the same state; the peer
// does the same pair, so the ratio is the pool's own cost on top of the engine's activation.
// The goal is at most 1 µs per call and no allocation: allocations are counted per call and the
// program fails if a steady-state call allocates, so the ctest smoke run guards that.
//
// No frame runs inside the timed loops: an activation costs the OnEnable walk there, and the
// engine's start and update-list bookkeeping happens in the frame loop, not in the call.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "services/pooling_system.h"

namespace {

using namespace Engine;
using GameAssets::Scripts::PoolingSystem;

constexpr int Entries = 3;
constexpr int ItemsPerEntry = 100;
constexpr int WarmUpCalls = 64;

double g_worstAllocationsPerCall = 0.0;

// What a pooled effect or card carries: something that reacts to being switched on and off.
class Effect final : public Cloneable<Effect> {
public:
  void OnEnable() override { ++enables; }
  void OnDisable() override { ++disables; }
  std::int64_t enables = 0;
  std::int64_t disables = 0;
};

// A runtime with one scene and a pool of three entries, the requested one last, so a request
// compares all three names.
struct PoolScene {
  PoolScene() : scene(runtime.Scenes().CreateScene("Bench")) {
    const char* names[Entries] = {"SplashEffect", "PopEffect", "CardInHand"};
    for (const char* name : names) {
      auto& source = templates.emplace_back(std::make_unique<Template>(name));
      source->Root().AddComponent<Effect>();
      source->Root().CreateChild("Mesh").AddComponent<Effect>();
    }
    SceneObject& object = scene.CreateObject("Pool");
    object.SetActive(false);
    pool = &object.AddComponent<PoolingSystem>();
    for (const auto& source : templates) pool->poolingItems.push_back({source.get(), ItemsPerEntry});
    pool->poolExpand = false;
    object.SetActive(true);
    runtime.Frame(1.0 / 60.0);
  }

  // Puts the first `count` items of the requested entry in use.
  void TakeFirst(int count) {
    for (int i = 0; i < count; ++i) pool->PooledItems()[Entries - 1][static_cast<std::size_t>(i)]->SetActive(true);
  }

  Runtime runtime;
  Scene& scene;
  std::vector<std::unique_ptr<Template>> templates;
  PoolingSystem* pool = nullptr;
};

// Counts allocations over the timed loop only, after a warm-up, and reports them per call.
template <class Call>
void RunCounted(benchmark::State& state, Call&& call) {
  for (int i = 0; i < WarmUpCalls; ++i) call();
  const std::uint64_t before = BenchSupport::AllocationCount();
  for (auto _ : state) call();
  const double perCall = static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
  if (perCall > g_worstAllocationsPerCall) g_worstAllocationsPerCall = perCall;
  state.counters["allocs_per_call"] = perCall;
}

// The free item is the last of its list: every other item is in use, so the scan is the longest.
void BM_InstantiateItemLastFree(benchmark::State& state) {
  PoolScene bench;
  bench.TakeFirst(ItemsPerEntry - 1);
  const Vector3 at{1.0f, 2.0f, 3.0f};
  RunCounted(state, [&] {
    SceneObject* item = bench.pool->InstantiateItem("CardInHand", at);
    benchmark::DoNotOptimize(item);
    item->SetActive(false);
  });
}
BENCHMARK(BM_InstantiateItemLastFree)->Repetitions(5)->ReportAggregatesOnly(true);

// Every item is free, as in a pool whose items come back quickly: the scan stops at the first.
void BM_InstantiateItemFirstFree(benchmark::State& state) {
  PoolScene bench;
  const Vector3 at{1.0f, 2.0f, 3.0f};
  RunCounted(state, [&] {
    SceneObject* item = bench.pool->InstantiateItem("CardInHand", at);
    benchmark::DoNotOptimize(item);
    item->SetActive(false);
  });
}
BENCHMARK(BM_InstantiateItemFirstFree)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same placement, activation and return on an item the caller already holds.
void BM_PlaceAndActivateDirectly(benchmark::State& state) {
  PoolScene bench;
  SceneObject* item = bench.pool->PooledItems()[Entries - 1].back().Get();
  const Vector3 at{1.0f, 2.0f, 3.0f};
  RunCounted(state, [&] {
    item->GetTransform().SetPosition(at);
    item->SetActive(true);
    benchmark::DoNotOptimize(item);
    item->SetActive(false);
  });
}
BENCHMARK(BM_PlaceAndActivateDirectly)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double peer = reporter.Median("BM_PlaceAndActivateDirectly");
  if (peer > 0.0) {
    for (const char* name : {"BM_InstantiateItemLastFree", "BM_InstantiateItemFirstFree"}) {
      const double found = reporter.Median(name);
      if (found < 0.0) continue;
      std::printf("%s: median %.1f ns, %.2f x the direct peer (%.1f ns)\n", name, found, found / peer, peer);
    }
  }
  if (g_worstAllocationsPerCall > 0.0) {
    std::fprintf(stderr, "a steady-state InstantiateItem allocated (%.3f allocations per call); expected none\n",
                 g_worstAllocationsPerCall);
    return 1;
  }
  return 0;
}
