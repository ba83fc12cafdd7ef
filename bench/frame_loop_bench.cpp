// Frame loop overhead: one frame with N idle components on as many objects, against the bare
// cost of N virtual calls as the peer measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"

namespace {

using namespace Engine;

class Idle final : public Component {
public:
  void Update() override { benchmark::ClobberMemory(); }
};

void BM_FrameWithIdleComponents(benchmark::State& state) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  for (int i = 0; i < state.range(0); ++i) scene.CreateObject("Idle").AddComponent<Idle>();
  runtime.Frame(1.0 / 60.0);  // runs every Start
  for (auto _ : state) runtime.Frame(1.0 / 60.0);
  state.counters["components"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same number of objects and virtual calls without the engine around them.
struct Plain {
  virtual ~Plain() = default;
  virtual void Tick() = 0;
};
struct PlainIdle final : Plain {
  void Tick() override { benchmark::ClobberMemory(); }
};

void BM_PlainVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Plain>> items;
  for (int i = 0; i < state.range(0); ++i) items.push_back(std::make_unique<PlainIdle>());
  for (auto _ : state) {
    // Update, LateUpdate and about one FixedUpdate per frame.
    for (int pass = 0; pass < 3; ++pass) {
      for (auto& item : items) item->Tick();
    }
  }
}
BENCHMARK(BM_PlainVirtualCalls)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
