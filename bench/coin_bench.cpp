// The coin burst: one frame of the engine with 100 coins in flight to the coin counter (the
// handler's flight step, the coins' placement and the canvas laying them out), against the same
// frame with the same scene and no coin in flight, measured in the same run. The goal is at most
// 50 µs per frame for the burst and no allocation in a steady frame: allocations are counted per
// frame and the program fails if a steady frame allocates, so the ctest smoke run guards that.
//
// BM_CoinBurstInFlight keeps the coins in the air (flights far longer than a run) to measure the
// flight itself; BM_CoinBurstCycle uses real flight times and sends every landed coin off again,
// so it also pays for arrivals, the pool's queue and activations.
#include <cstdint>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>

#include "economy/currency_movement_handler.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"

namespace {

using namespace Engine;
using AppAssets::Scripts::CurrencyMovementHandler;

constexpr int Coins = 100;
constexpr double FrameStep = 1.0 / 60.0;
constexpr int WarmUpFrames = 120;
const Vector3 Collected{540.0f, 700.0f, 0.0f};

double g_worstAllocationsPerFrame = 0.0;

// A canvas on the default phone screen with the coin counter top right and the handler's pool of
// 100 coin images.
struct BurstScene {
  BurstScene(float flightSeconds) : scene(runtime.Scenes().CreateScene("Bench")) {
    Random::InitState(1);
    coin.Root().AddComponent<RectTransform>().sizeDelta = {48.0f, 48.0f};
    coin.Root().AddComponent<Image>().tapTarget = false;
    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    auto& counter = canvas.CreateChild("Counter").AddComponent<RectTransform>();
    counter.anchorMin = counter.anchorMax = {1.0f, 1.0f};
    counter.anchoredPosition = {-120.0f, -90.0f};
    SceneObject& object = canvas.CreateChild("Coins");
    object.SetActive(false);
    object.AddComponent<RectTransform>();
    handler = &object.AddComponent<CurrencyMovementHandler>();
    handler->animatedCoinTemplate = &coin;
    handler->target = &counter;
    handler->maxCoins = Coins;
    handler->minAnimDuration = flightSeconds * 0.8f;
    handler->maxAnimDuration = flightSeconds;
    object.SetActive(true);
    runtime.Frame(FrameStep);
  }

  Runtime runtime;
  Scene& scene;
  Template coin{"Coin"};
  CurrencyMovementHandler* handler = nullptr;
};

// Counts allocations over the timed frames only, after a warm-up, and reports them per frame.
template <class Frame>
void RunCounted(benchmark::State& state, Frame&& frame) {
  for (int i = 0; i < WarmUpFrames; ++i) frame();
  const std::uint64_t before = BenchSupport::AllocationCount();
  for (auto _ : state) frame();
  const double perFrame =
      static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
  if (perFrame > g_worstAllocationsPerFrame) g_worstAllocationsPerFrame = perFrame;
  state.counters["allocs_per_frame"] = perFrame;
}

void BM_CoinBurstInFlight(benchmark::State& state) {
  BurstScene bench(1e9f);
  bench.handler->AddCoins(Collected, Coins);
  RunCounted(state, [&] { bench.runtime.Frame(FrameStep); });
  state.counters["in_flight"] = static_cast<double>(bench.handler->Flights().Count());
}
BENCHMARK(BM_CoinBurstInFlight)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_CoinBurstCycle(benchmark::State& state) {
  BurstScene bench(0.65f);
  RunCounted(state, [&] {
    const std::size_t free = bench.handler->FreeCoins();
    if (free > 0) bench.handler->AddCoins(Collected, static_cast<std::int32_t>(free));
    bench.runtime.Frame(FrameStep);
  });
}
BENCHMARK(BM_CoinBurstCycle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same scene, pool and canvas, with every coin resting in the pool.
void BM_IdleFrame(benchmark::State& state) {
  BurstScene bench(0.65f);
  RunCounted(state, [&] { bench.runtime.Frame(FrameStep); });
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double peer = reporter.Median("BM_IdleFrame");
  if (peer > 0.0) {
    for (const char* name : {"BM_CoinBurstInFlight", "BM_CoinBurstCycle"}) {
      const double found = reporter.Median(name);
      if (found < 0.0) continue;
      std::printf("%s: median %.2f us per frame, %.2f x the idle frame (%.2f us)\n", name, found, found / peer, peer);
    }
  }
  if (g_worstAllocationsPerFrame > 0.0) {
    std::fprintf(stderr, "a steady frame of the coin burst allocated (%.3f allocations per frame); expected none\n",
                 g_worstAllocationsPerFrame);
    return 1;
  }
  return 0;
}
