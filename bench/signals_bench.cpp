// Signals: a typed raise that reaches 10 receivers (listener objects of both sides, member and
// lambda callbacks, stream subscribers) and a variable write with 4 listeners, each against a
// plain vector of std::function calls measured in the same run. A counting operator new reports
// allocations per raise; the program fails if a steady-state raise or write allocates, so the
// ctest smoke run catches it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "platform/core/object.h"
#include "signals/base_variable.h"
#include "signals/game_event_base.h"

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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_worstAllocationsPerRaise > 0.0) {
    std::fprintf(stderr, "a steady-state raise allocated (%.3f allocations per raise); expected none\n",
                 g_worstAllocationsPerRaise);
    return 1;
  }
  return 0;
}
