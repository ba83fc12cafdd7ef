// Signals: a typed raise that reaches 10 receivers (listener objects of both sides, member and
// lambda callbacks, stream subscribers) and a variable write with 4 listeners, each against a
// plain vector of std::function calls measured in the same run; and a scene of 200 listener
// components on one channel, raised once a frame, with a delay of 0 and of 0.5 s, against a frame
// that invokes the same 200 responses directly. The goal there is at most 50 ns per delivery. A
// counting operator new reports allocations per raise or delivery; the program fails if a
// steady-state raise, write or delivery allocates, so the ctest smoke run catches it.
// Holding listener components gives the program a second class of typed listener, so the compiler
// no longer calls the raise benchmark's one listener class directly: that raise reads about 10%
// slower here than in a program without the scene, for the same channel code.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "platform/core/object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "signals/base_variable.h"
#include "signals/game_event_base.h"
#include "signals/game_event_listener.h"

namespace {
double g_worstAllocationsPerRaise = 0.0;

using namespace Corvane;

std::int64_t g_sum = 0;

class PlainListener final : public Engine::Object, public IGameEventListener<> {
public:
  void OnEventRaised() override { ++g_sum; }
};

class IntListener final : public Engine::Object, public IGameEventListener<std::int32_t> {
public:
  void OnEventRaised(const std::int32_t& value) override { g_sum += value; }
};

class Target final : public Engine::Object {
public:
  void Add(std::int32_t value) { g_sum += value; }
  void Twice(std::int32_t value) { g_sum += 2 * value; }
};

void RecordAllocations(benchmark::State& state, std::uint64_t before) {
  const double perRaise = static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
  if (perRaise > g_worstAllocationsPerRaise) g_worstAllocationsPerRaise = perRaise;
  state.counters["allocs_per_raise"] = perRaise;
}

void BM_ChannelRaise10(benchmark::State& state) {
  IntGameEvent channel("OnScore");
  IntListener typed[3];
  PlainListener plain;
  Target target;
  for (IntListener& listener : typed) channel.AddListener(static_cast<IGameEventListener<std::int32_t>&>(listener));
  channel.AddListener(static_cast<IGameEventListener<>&>(plain));
  channel.AddListener(Engine::Callback<std::int32_t>(target, &Target::Add));
  channel.AddListener(Engine::Callback<std::int32_t>(target, &Target::Twice));
  channel.AddListener(Engine::Callback<>([] { ++g_sum; }));
  std::vector<Engine::Disposable> handles;
  for (int i = 0; i < 3; ++i) handles.push_back(channel.Subscribe([](const std::int32_t& value) { g_sum += value; }));
  // Steady state: whatever a first raise might set up is done before counting.
  for (int i = 0; i < 16; ++i) channel.Raise(i);
  const std::uint64_t before = BenchSupport::AllocationCount();
  std::int32_t value = 0;
  for (auto _ : state) {
    channel.Raise(++value);
    benchmark::DoNotOptimize(g_sum);
  }
  RecordAllocations(state, before);
  state.counters["receivers"] = 10;
}
BENCHMARK(BM_ChannelRaise10)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: ten calls through a plain vector of std::function.
void BM_PlainCallbacks10(benchmark::State& state) {
  std::vector<std::function<void(std::int32_t)>> callbacks;
  for (int i = 0; i < 10; ++i) callbacks.push_back([](std::int32_t value) { g_sum += value; });
  std::int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (auto& callback : callbacks) callback(value);
    benchmark::DoNotOptimize(g_sum);
  }
}
BENCHMARK(BM_PlainCallbacks10)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_VariableWrite4(benchmark::State& state) {
  FloatVariable variable("Aspect");
  variable.SetClamp(true, 0.0f, 1.0e9f);
  PlainListener listeners[2];
  Target target;
  for (PlainListener& listener : listeners) variable.AddListener(listener);
  variable.AddListener(Engine::Callback<>([] { ++g_sum; }));
  Engine::Disposable handle = variable.Subscribe([](const Engine::Rx::Unit&) { ++g_sum; });
  for (int i = 0; i < 16; ++i) variable.Value(static_cast<float>(i));
  const std::uint64_t before = BenchSupport::AllocationCount();
  float value = 0.0f;
  for (auto _ : state) {
    variable.Value(value += 1.0f);
    benchmark::DoNotOptimize(g_sum);
  }
  RecordAllocations(state, before);
  state.counters["receivers"] = 4;
}
BENCHMARK(BM_VariableWrite4)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: store the value, then four calls through a plain vector of std::function.
void BM_PlainStoreAndCallbacks4(benchmark::State& state) {
  float stored = 0.0f;
  std::vector<std::function<void()>> callbacks;
  for (int i = 0; i < 4; ++i) callbacks.push_back([] { ++g_sum; });
  float value = 0.0f;
  for (auto _ : state) {
    stored = value += 1.0f;
    benchmark::DoNotOptimize(stored);
    for (auto& callback : callbacks) callback();
    benchmark::DoNotOptimize(g_sum);
  }
}
BENCHMARK(BM_PlainStoreAndCallbacks4)->Repetitions(5)->ReportAggregatesOnly(true);

constexpr int SceneListeners = 200;
constexpr double FrameStep = 1.0 / 60.0;
// More frames than the longest delay spans, so every iteration delivers as many as it schedules.
constexpr int WarmUpFrames = 64;

// A loaded scene with 200 listener objects on one channel, each responding into `g_sum`.
struct ListenerScene {
  explicit ListenerScene(float delay) : scene(runtime.Scenes().CreateScene("Bench")) {
    for (int i = 0; i < SceneListeners; ++i) {
      Engine::SceneObject& object = scene.CreateObject("Listener");
      object.SetActive(false);
      auto& listener = object.AddComponent<IntGameEventListener>();
      listener.SetEvent(&channel);
      listener.startDuration = delay;
      listener.response.AddListener(Engine::Callback<std::int32_t>(target, &Target::Add));
      listeners.push_back(&listener);
      object.SetActive(true);
    }
    runtime.Frame(FrameStep);
  }

  Engine::Runtime runtime;
  Engine::Scene& scene;
  IntGameEvent channel{"OnTick"};
  Target target;
  std::vector<IntGameEventListener*> listeners;
};

// One iteration: a raise, then a frame, in which the deliveries that have come due run.
void RunListenerScene(benchmark::State& state, float delay) {
  ListenerScene bench(delay);
  IntGameEvent* channel = &bench.channel;
  std::int32_t value = 0;
  for (int i = 0; i < WarmUpFrames; ++i) {
    channel->Raise(++value);
    bench.runtime.Frame(FrameStep);
  }
  const std::int64_t sumBefore = g_sum;
  const std::uint64_t before = BenchSupport::AllocationCount();
  for (auto _ : state) {
    channel->Raise(++value);
    bench.runtime.Frame(FrameStep);
  }
  const double perDelivery = static_cast<double>(BenchSupport::AllocationCount() - before) /
                             static_cast<double>(state.iterations() * SceneListeners);
  if (perDelivery > g_worstAllocationsPerRaise) g_worstAllocationsPerRaise = perDelivery;
  state.counters["allocs_per_delivery"] = perDelivery;
  if (g_sum == sumBefore) state.SkipWithError("no delivery ran");
  state.counters["deliveries"] = SceneListeners;
}

void BM_ListenerSceneDelay0(benchmark::State& state) { RunListenerScene(state, 0.0f); }
BENCHMARK(BM_ListenerSceneDelay0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ListenerSceneDelayHalfSecond(benchmark::State& state) { RunListenerScene(state, 0.5f); }
BENCHMARK(BM_ListenerSceneDelayHalfSecond)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same scene and frame, the same 200 responses invoked directly instead of raised.
void BM_SceneResponsesDirectly(benchmark::State& state) {
  ListenerScene bench(0.0f);
  // Off the channel, so the frame has no deliveries of its own to run.
  for (IntGameEventListener* listener : bench.listeners) listener->SetEnabled(false);
  std::int32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (IntGameEventListener* listener : bench.listeners) listener->response.Invoke(value);
    bench.runtime.Frame(FrameStep);
  }
}
BENCHMARK(BM_SceneResponsesDirectly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  // Medians are in microseconds per frame of 200 deliveries.
  const double peer = reporter.Median("BM_SceneResponsesDirectly");
  for (const char* name : {"BM_ListenerSceneDelay0", "BM_ListenerSceneDelayHalfSecond"}) {
    const double found = reporter.Median(name);
    if (found < 0.0 || peer <= 0.0) continue;
    std::printf("%s: median %.1f ns per delivery (%.1f ns over the direct peer's %.1f), %.2f x the peer\n", name,
                found * 1000.0 / SceneListeners, (found - peer) * 1000.0 / SceneListeners,
                peer * 1000.0 / SceneListeners, found / peer);
  }
  if (g_worstAllocationsPerRaise > 0.0) {
    std::fprintf(stderr, "a steady-state raise, write or delivery allocated (%.3f allocations each); expected none\n",
                 g_worstAllocationsPerRaise);
    return 1;
  }
  return 0;
}
