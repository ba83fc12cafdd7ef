// The animators' frame step: 50 animators, each playing a looping clip with 3 tracks (position,
// rotation and scale of three children, eased keys) and an event, with two transitions checked
// every frame. The peer samples and writes as many tracks in a plain loop, in the same run.
// Allocations are counted per frame; the program fails if a steady frame makes any, so the ctest
// smoke run catches it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "support/temp_folder.h"

namespace {

using namespace Engine;

// Steps a pool of animators and times only the animator system, then times a bare loop that
// samples the same clip, so the ratio of the two medians shows what the animator adds. Both
// benchmarks build their own project on disk, load the controller from it and set up a scene
// before timing starts. The animator run leaves its allocation figure in a global that main reads
// once the benchmarks have finished, so the exit code depends on that run having come first.
constexpr double Frame = 1.0 / 60.0;
constexpr int Animators = 50;
// The highest figure of all runs, not a median, so one bad repetition is enough to fail the
// program.
double g_allocationsPerFrame = 0.0;

// What the clips' events call.
struct Footstep final : Component {
  int steps = 0;
  void Step() { ++steps; }
};

const TypeRegistration registration([] {
  // The operation's name must match the "call" of the event in kController.
  RegisterComponent<Footstep>("BenchFootstep").Operation("Step", &Footstep::Step);
});

// The peer relies on the order here: Walk is the first state, and its tracks are position,
// rotation, scale. Nothing in this program sets isWalking or Throw, so both transitions are tested
// but their conditions stay unmet. First and last keys are equal, so the loop wraps without a
// jump.
const char* const kController = R"({
  "parameters": [{"name": "isWalking", "kind": "bool", "default": true}, {"name": "Throw", "kind": "trigger"}],
  "clips": [{"name": "Walk", "loop": true, "duration": 0.8,
    "events": [{"time": 0.4, "call": "Step"}],
    "tracks": [
      {"path": "Hips", "property": "position", "keys": [
        {"time": 0, "value": [0, 1, 0]}, {"time": 0.2, "value": [0, 1.1, 0], "ease": "OutQuad"},
        {"time": 0.4, "value": [0, 1, 0], "ease": "InQuad"}, {"time": 0.6, "value": [0, 1.1, 0], "ease": "OutQuad"},
        {"time": 0.8, "value": [0, 1, 0], "ease": "InQuad"}]},
      {"path": "Hips/Arm", "property": "rotation", "keys": [
        {"time": 0, "value": [-30, 0, 0]}, {"time": 0.4, "value": [30, 0, 0], "ease": "InOutSine"},
        {"time": 0.8, "value": [-30, 0, 0], "ease": "InOutSine"}]},
      {"path": "Head", "property": "scale", "keys": [
        {"time": 0, "value": [1, 1, 1]}, {"time": 0.4, "value": [1.05, 0.95, 1.05]}, {"time": 0.8, "value": [1, 1, 1]}]}
    ]},
    {"name": "Idle", "loop": true, "duration": 1}, {"name": "Throw", "duration": 0.5}],
  "states": [{"name": "Walk", "clip": "Walk"}, {"name": "Idle", "clip": "Idle"}, {"name": "Throw", "clip": "Throw"}],
  "transitions": [
    {"from": "*", "to": "Throw", "conditions": [{"parameter": "Throw"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "isWalking", "value": false}], "blend": 0.2}
  ]
})";

// Member order matters: root is made from folder and database from root, and destruction runs in
// reverse.
struct Project {
  TestSupport::TempFolder folder;
  std::filesystem::path root = std::filesystem::path(folder.File("assets"));
  AssetDatabase database{root};

  Project() {
    std::filesystem::create_directories(root / "animators");
    std::ofstream(root / "project.json") << R"({"scenes": ["Game"]})";
    // Each temporary stream closes at the end of its statement, so the files are complete before
    // LoadAll reads them.
    std::ofstream(root / "animators" / "Walker.json") << kController;
    LoadReport report;
    if (!database.LoadAll(report)) std::fprintf(stderr, "%s\n", report.Format().c_str());
  }
};

void BM_AnimatorStep(benchmark::State& state) {
  Project project;
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  const Ref<AnimatorController> controller(project.database.Get<AnimatorController>("animator:Walker"));
  for (int i = 0; i < state.range(0); ++i) {
    SceneObject& walker = scene.CreateObject("Walker");
    // Kept inactive while it is built, so the controller is already assigned when the animator
    // becomes active.
    walker.SetActive(false);
    // The child names must match the track paths "Hips", "Hips/Arm" and "Head".
    walker.CreateChild("Hips").CreateChild("Arm");
    walker.CreateChild("Head");
    walker.AddComponent<Footstep>();
    walker.AddComponent<Animator>().controller = controller;
    walker.SetActive(true);
  }
  AnimatorSystem& system = AnimatorSystem::Current();
  // Bind every animator and go once round the clip, so the steady frames follow.
  for (int i = 0; i < 60; ++i) system.Step(Frame);
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = BenchSupport::AllocationCount();
    system.Step(Frame);
    allocations += BenchSupport::AllocationCount() - before;
  }
  // A rare allocation still shows: 3 in 1000 frames gives 0.003, which is above zero and fails the
  // run.
  const double perFrame = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  g_allocationsPerFrame = std::max(g_allocationsPerFrame, perFrame);
  state.counters["allocs/frame"] = perFrame;
}
BENCHMARK(BM_AnimatorStep)->Arg(Animators)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same three tracks sampled for as many transforms and written, with nothing else.
void BM_PlainTrackLoop(benchmark::State& state) {
  Project project;
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  const AnimatorController* controller = project.database.Get<AnimatorController>("animator:Walker");
  const ClipContent& clip = *controller->StateClips()[0];
  std::vector<Transform*> targets;
  // Three targets per animator, so 50 animators give 150 separate objects with no hierarchy
  // between them.
  for (int i = 0; i < state.range(0) * 3; ++i) targets.push_back(&scene.CreateObject("Part").GetTransform());
  double time = 0.0;
  for (auto _ : state) {
    time += Frame;
    // One subtraction is enough because a frame is far shorter than the clip.
    if (time >= clip.duration) time -= clip.duration;
    const auto t = static_cast<float>(time);
    for (std::size_t i = 0; i < targets.size(); i += 3) {
      targets[i]->SetLocalPosition(clip.tracks[0].Sample(t));
      // The rotation keys are Euler angles, so they are interpolated as such and converted after
      // sampling.
      targets[i + 1]->SetLocalRotation(FromEuler(clip.tracks[1].Sample(t)));
      targets[i + 2]->SetLocalScale(clip.tracks[2].Sample(t));
    }
    // Makes the compiler treat the written transforms as read, so it cannot drop the writes.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainTrackLoop)->Arg(Animators)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double peer = reporter.Median("BM_PlainTrackLoop");
  const double found = reporter.Median("BM_AnimatorStep");
  // The peer's median is the divisor, so it must be above zero.
  if (peer > 0.0 && found >= 0.0) {
    std::printf("BM_AnimatorStep: median %.2f us per frame for %d animators, %.2f x the plain track loop (%.2f us)\n",
                found, Animators, found / peer, peer);
  }
  if (g_allocationsPerFrame > 0.0) {
    std::fprintf(stderr, "a steady animator frame allocated (%.3f allocations per frame); expected none\n",
                 g_allocationsPerFrame);
    return 1;
  }
  return 0;
}
