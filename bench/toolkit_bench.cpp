// 160 active raisers and proxies idle in a scene (ten each of the sixteen kinds, the timers of the
// delayed ones pending, the proxies registered on their channels, the trigger and collision
// raisers on their own objects with nothing touching them): one frame against the same runtime
// with an empty scene, measured in the same run. The difference is what they cost a frame while
// nothing happens; the goal is at most 5 us for 100, so this count holds them to a stricter one.
// Run in release: build/release/bench/toolkit_bench
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/rx/sources.h"
#include "signals/game_event_base.h"
#include "support/median_reporter.h"
#include "toolkit/contact_raisers.h"
#include "toolkit/event_raisers.h"
#include "toolkit/random_proxies.h"
#include "toolkit/scene_loaded.h"
#include "toolkit/utilities.h"

namespace {

using namespace BraskFramework::EventRaisers;
using namespace BraskFramework::EventRaisers::EngineCallbacks;

template <class T>
T& AddInactive(Engine::Scene& scene) {
  Engine::SceneObject& object = scene.CreateObject("toolkit");
  object.SetActive(false);
  return object.AddComponent<T>();
}

void Populate(Engine::Scene& scene, Corvane::GameEvent& channel) {
  for (int i = 0; i < 10; ++i) {
    scene.CreateObject("raiser").AddComponent<GameEventRaiser>();
    scene.CreateObject("created").AddComponent<CreatedRaiser>();
    scene.CreateObject("enabled").AddComponent<EnabledRaiser>();
    scene.CreateObject("disabled").AddComponent<DisabledRaiser>();
    scene.CreateObject("start").AddComponent<StartRaiser>();
    scene.CreateObject("click").AddComponent<BraskFramework::Game::Input::OnClick>();
    scene.CreateObject("loaded").AddComponent<SceneEventRaisers::SceneLoaded>();
    auto& after = AddInactive<Game::Utilities::StartAfter>(scene);
    after.delay = 1e6f;
    after.GetSceneObject().SetActive(true);
    auto& proxy = AddInactive<RandomGameEventProxy>(scene);
    proxy.gameEvent = &channel;
    proxy.GetSceneObject().SetActive(true);
    auto& text = AddInactive<EventRaisers::EngineCallbacks::RandomTextEventRaiser>(scene);
    text.randomTexts = {"a", "b"};
    text.gameEvent = &channel;
    text.GetSceneObject().SetActive(true);
    scene.CreateObject("triggerEnter").AddComponent<TriggerEventRaisers::TriggerEnter>();
    scene.CreateObject("triggerStay").AddComponent<TriggerEventRaisers::TriggerStay>();
    scene.CreateObject("triggerExit").AddComponent<TriggerEventRaisers::TriggerExit>();
    scene.CreateObject("collisionEnter").AddComponent<CollisionEventRaisers::CollisionEnter>();
    scene.CreateObject("collisionStay").AddComponent<CollisionEventRaisers::CollisionStay>();
    scene.CreateObject("collisionExit").AddComponent<CollisionEventRaisers::CollisionExit>();
  }
}

void RunFrames(benchmark::State& state, bool withToolkit) {
  Corvane::GameEvent channel("OnBench");
  Engine::Runtime runtime;
  Engine::Scene& scene = runtime.Scenes().CreateScene("Bench");
  if (withToolkit) Populate(scene, channel);
  // Starts everything and makes the reactive scheduler exist on both sides.
  runtime.Frame(1.0 / 60.0);
  Engine::Rx::Timer(1e6).Subscribe([](const Engine::Rx::Unit&) {});
  runtime.Frame(1.0 / 60.0);
  for (auto _ : state) runtime.Frame(1.0 / 60.0);
  state.counters["updating"] = static_cast<double>(runtime.UpdateListSize());
  state.counters["listeners"] = static_cast<double>(channel.ActionCount());
}

void BM_FrameWithIdleToolkit(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameWithIdleToolkit)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_FrameWithEmptyScene(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithEmptyScene)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double toolkit = reporter.Median("BM_FrameWithIdleToolkit");
  const double empty = reporter.Median("BM_FrameWithEmptyScene");
  if (toolkit > 0.0 && empty > 0.0) {
    std::printf("160 idle raisers and proxies: frame median %.3f us, %.3f us over an empty scene (%.3f us, %.2f x); goal at most 5 us for 100\n",
                toolkit, toolkit - empty, empty, toolkit / empty);
  }
  return 0;
}
