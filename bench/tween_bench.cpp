// The tween step: 1,000 running tweens in one frame's step, against a plain loop that eases and
// lerps as many floats, measured in the same run. Allocations are counted per frame; a steady
// cycle of tweens must make none.
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/allocation_counter.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/tween/transform_tweens.h"
#include "platform/tween/tween_manager.h"

namespace {

using namespace Engine;

constexpr double Frame = 1.0 / 60.0;

struct Value final : Component {
  float value = 0.0f;
};

// Runs one step per iteration with allocations counted, and reports them per frame.
void StepCounted(benchmark::State& state, TweenManager& manager) {
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = BenchSupport::AllocationCount();
    manager.Step(Frame);
    allocations += BenchSupport::AllocationCount() - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}

void BM_TweenStepFloats(benchmark::State& state) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  const auto ease = static_cast<Ease>(state.range(1));
  for (int i = 0; i < state.range(0); ++i) {
    Value& target = scene.CreateObject("Value").AddComponent<Value>();
    Value* v = &target;
    Tween::To(
        target, [v] { return v->value; }, [v](float x) { v->value = x; }, 10.0f, 1.0f + 0.001f * static_cast<float>(i))
        .SetEase(ease)
        .SetLoops(-1, LoopType::Yoyo);
  }
  TweenManager& manager = TweenManager::Current();
  manager.Step(Frame);  // every tween reads its start
  StepCounted(state, manager);
}
BENCHMARK(BM_TweenStepFloats)
    ->Args({1000, static_cast<int>(Ease::OutQuad)})
    ->Args({1000, static_cast<int>(Ease::InOutElastic)})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_TweenStepMoveY(benchmark::State& state) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  const auto ease = static_cast<Ease>(state.range(1));
  for (int i = 0; i < state.range(0); ++i) {
    Transform& transform = scene.CreateObject("Moved").GetTransform();
    MoveY(transform, 10.0f, 1.0f + 0.001f * static_cast<float>(i)).SetEase(ease).SetLoops(-1, LoopType::Yoyo);
  }
  TweenManager& manager = TweenManager::Current();
  manager.Step(Frame);
  StepCounted(state, manager);
}
BENCHMARK(BM_TweenStepMoveY)
    ->Args({1000, static_cast<int>(Ease::OutQuad)})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The peer: the same eased lerp over as many floats, with nothing around it.
void BM_PlainEasedLerp(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto ease = static_cast<Ease>(state.range(1));
  std::vector<float> values(count), starts(count, 0.0f), ends(count, 10.0f), durations(count);
  std::vector<double> elapsed(count, 0.0);
  for (std::size_t i = 0; i < count; ++i) durations[i] = 1.0f + 0.001f * static_cast<float>(i);
  for (auto _ : state) {
    for (std::size_t i = 0; i < count; ++i) {
      elapsed[i] += Frame;
      if (elapsed[i] >= durations[i]) elapsed[i] -= durations[i];
      const float t = static_cast<float>(elapsed[i] / durations[i]);
      values[i] = std::lerp(starts[i], ends[i], EvaluateEase(ease, t));
    }
    benchmark::DoNotOptimize(values.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainEasedLerp)
    ->Args({1000, static_cast<int>(Ease::OutQuad)})
    ->Args({1000, static_cast<int>(Ease::InOutElastic)})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Endless rise and fall cycles: a kept rise restarted after each fresh fall, one frame per leg,
// so every frame completes, recycles and makes a thousand tweens.
struct Bouncer {
  Value* target = nullptr;
  Tween rise;

  void Fall() {
    Tween::To(
        *target, [v = target] { return v->value; }, [v = target](float x) { v->value = x; }, -1.5f, 0.01f)
        .SetRelative()
        .OnComplete([this] { rise.Restart(); });
  }
};

void BM_TweenRiseAndFallCycle(benchmark::State& state) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  std::vector<Bouncer> bouncers(static_cast<std::size_t>(state.range(0)));
  for (Bouncer& bouncer : bouncers) {
    bouncer.target = &scene.CreateObject("Spring").AddComponent<Value>();
    Value* v = bouncer.target;
    bouncer.rise = Tween::To(
                       *v, [v] { return v->value; }, [v](float x) { v->value = x; }, 1.5f, 0.01f)
                       .SetRelative()
                       .SetKeepAlive()
                       .OnComplete([b = &bouncer] { b->Fall(); });
  }
  TweenManager& manager = TweenManager::Current();
  for (int i = 0; i < 10; ++i) manager.Step(Frame);  // reach the steady number of slots
  StepCounted(state, manager);
  state.counters["slots"] = static_cast<double>(manager.Capacity());
}
BENCHMARK(BM_TweenRiseAndFallCycle)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
