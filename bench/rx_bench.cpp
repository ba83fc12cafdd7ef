// Reactive streams: a subject raise with 8 subscribers against a plain loop over 8 callbacks, and
// a frame with 10,000 timers waiting against an empty frame, both peers measured in the same run.
// A counting operator new reports allocations per raise; the program fails if a steady-state
// raise allocates, so the ctest smoke run catches it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "platform/core/runtime.h"
#include "platform/rx/sources.h"
#include "platform/rx/subject.h"

namespace {
double g_worstAllocationsPerRaise = 0.0;

using namespace Engine;

constexpr int Subscribers = 8;
constexpr int PendingTimers = 10000;

void BM_SubjectRaise8(benchmark::State& state) {
  Rx::Subject<int> subject;
  std::int64_t sum = 0;
  std::vector<Disposable> handles;
  handles.reserve(Subscribers);
  for (int i = 0; i < Subscribers; ++i) handles.push_back(subject.Subscribe([&sum](const int& v) { sum += v; }));
  // Steady state: whatever a first raise might set up is done before counting.
  for (int i = 0; i < 16; ++i) subject.OnNext(i);
  const std::uint64_t before = BenchSupport::AllocationCount();
  int value = 0;
  for (auto _ : state) {
    subject.OnNext(++value);
    benchmark::DoNotOptimize(sum);
  }
  const double perRaise = static_cast<double>(BenchSupport::AllocationCount() - before) / static_cast<double>(state.iterations());
  if (perRaise > g_worstAllocationsPerRaise) g_worstAllocationsPerRaise = perRaise;
  state.counters["allocs_per_raise"] = perRaise;
}
BENCHMARK(BM_SubjectRaise8)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same eight calls through a plain vector of std::function.
void BM_PlainCallbacks8(benchmark::State& state) {
  std::int64_t sum = 0;
  std::vector<std::function<void(int)>> callbacks;
  callbacks.reserve(Subscribers);
  for (int i = 0; i < Subscribers; ++i) callbacks.push_back([&sum](int v) { sum += v; });
  int value = 0;
  for (auto _ : state) {
    ++value;
    for (auto& callback : callbacks) callback(value);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainCallbacks8)->Repetitions(5)->ReportAggregatesOnly(true);

// A whole frame with 10,000 timers waiting, none due for a long while.
void BM_FrameWithPendingTimers(benchmark::State& state) {
  Runtime runtime;
  runtime.Frame(1.0 / 60.0);
  std::vector<Disposable> handles;
  handles.reserve(PendingTimers);
  int fired = 0;
  for (int i = 0; i < PendingTimers; ++i) {
    handles.push_back(Rx::Timer(1.0e6 + i).Subscribe([&fired](const Rx::Unit&) { ++fired; }));
  }
  for (auto _ : state) runtime.Frame(1.0 / 60.0);
  if (fired != 0) state.SkipWithError("a timer that was not due fired");
  state.counters["timers"] = PendingTimers;
}
BENCHMARK(BM_FrameWithPendingTimers)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same frame with the scheduler in place and nothing waiting.
void BM_FrameWithoutTimers(benchmark::State& state) {
  Runtime runtime;
  Disposable made = Rx::Timer(0.0).Subscribe([](const Rx::Unit&) {});
  runtime.Frame(1.0 / 60.0);
  runtime.Frame(1.0 / 60.0);
  for (auto _ : state) runtime.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWithoutTimers)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (g_worstAllocationsPerRaise > 0.0) {
    std::fprintf(stderr, "a subject raise with %d subscribers allocated (%.3f allocations per raise); expected none\n",
                 Subscribers, g_worstAllocationsPerRaise);
    return 1;
  }
  return 0;
}
