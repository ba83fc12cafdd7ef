// The camera rig's step (every live virtual camera follows its target, the main camera takes the
// live one's pose) in a scene of a few objects and in one of 10,000 idle objects besides: the rig
// finds its cameras from the lists kept as they are enabled, so both cost the same. Medians over
// repetitions; the program prints the crowded scene's step as a ratio of the small one's, and the
// main-camera lookup's the same way.
// Run in release: build/release/bench/rig_bench
#include <cstdio>
#include <utility>
#include <string>

#include <benchmark/benchmark.h>

#include "support/median_reporter.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"
#include "platform/media/virtual_camera.h"

namespace {

using namespace Engine;

// A runtime with a main camera, two virtual cameras (one following a moving target) and `idle`
// plain objects, a tenth of them with a child, around them.
struct Rig {
  explicit Rig(int idle) : scene(runtime.Scenes().CreateScene("Rig")) {
    for (int i = 0; i < idle; ++i) {
      SceneObject& object = scene.CreateObject("Idle" + std::to_string(i));
      if (i % 10 == 0) object.CreateChild("Child");
    }
    SceneObject& main = scene.CreateObject("Main");
    main.SetTag(Camera::MainCameraTag);
    main.AddComponent<Camera>();
    target = &scene.CreateObject("Target");
    auto& follow = scene.CreateObject("Follow").AddComponent<VirtualCamera>();
    follow.follow = &target->GetTransform();
    follow.damping = 0.3f;
    scene.CreateObject("Wide").AddComponent<VirtualCamera>().priority = 5;
  }
  Runtime runtime;
  Scene& scene;
  SceneObject* target = nullptr;
};

void StepRig(benchmark::State& state, int idle) {
  Rig rig(idle);
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.01f;
    rig.target->GetTransform().SetPosition({x, 0.0f, 0.0f});
    VirtualCamera::StepRig(1.0f / 60.0f);
  }
}

void MainCamera(benchmark::State& state, int idle) {
  Rig rig(idle);
  for (auto _ : state) benchmark::DoNotOptimize(Camera::Main());
}

constexpr int kFew = 10;
constexpr int kCrowd = 10000;

}  // namespace

int main(int argc, char** argv) {
  for (const auto& [name, run] : {std::pair{"BM_StepRig", &StepRig}, std::pair{"BM_MainCamera", &MainCamera}}) {
    for (const int idle : {kFew, kCrowd}) {
      const std::string full = std::string(name) + (idle == kFew ? "AmongFew" : "AmongCrowd");
      benchmark::RegisterBenchmark(full.c_str(), run, idle)->Repetitions(5)->ReportAggregatesOnly(true);
    }
  }
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  for (const char* name : {"BM_StepRig", "BM_MainCamera"}) {
    const double few = reporter.Median(std::string(name) + "AmongFew");
    const double crowd = reporter.Median(std::string(name) + "AmongCrowd");
    if (few <= 0.0 || crowd <= 0.0) continue;
    std::printf("%s: %.1f ns among %d idle objects, %.1f ns among %d: %.2f x (goal about 1 x)\n", name, few, kFew,
                crowd, kCrowd, crowd / few);
  }
  return 0;
}
