// Drawing a duel frame at 540 x 960 on a virtual display with Mesa's software driver, so the
// figure holds for a machine without a GPU: both characters, the ground, a target of six parts,
// four flying cards, eight cut pieces, and an interface of labels, images and a button. Each frame
// is drawn, waited for and presented; the program prints the frame's median and 99th percentile,
// its draw calls and triangles, and the heap allocations of a steady frame. Then the cold start:
// the release program, from its command to its first presented frame (written as a picture).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/desktop/window.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_label.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "support/smoke_run.h"
#include "support/virtual_display.h"

namespace {

using namespace Engine;

struct Duel {
  Runtime runtime;
  std::vector<std::unique_ptr<Material>> materials;
  std::shared_ptr<const Mesh> box = std::make_shared<const Mesh>(MakeBox());
  std::shared_ptr<const Mesh> capsule = std::make_shared<const Mesh>(MakeCapsule(0.35f, 1.7f));
  std::shared_ptr<const Mesh> head = std::make_shared<const Mesh>(MakeSphere(0.25f));
  std::shared_ptr<const Mesh> cylinder = std::make_shared<const Mesh>(MakeCylinder(0.3f, 0.8f));
  std::shared_ptr<const Mesh> card = std::make_shared<const Mesh>(MakeCard());
  std::shared_ptr<const Mesh> ground = std::make_shared<const Mesh>(MakePlane(20.0f, 30.0f));
  std::vector<Transform*> cards;

  Material& Paint(Color color) {
    materials.push_back(std::make_unique<Material>("Paint"));
    materials.back()->SetColor("_Color", color);
    return *materials.back();
  }

  SceneObject& Shape(Scene& scene, const std::shared_ptr<const Mesh>& mesh, Material& material, Vector3 position,
                     Vector3 scale = Vector3(1.0f)) {
    SceneObject& object = scene.CreateObject("Shape");
    object.GetTransform().SetPosition(position);
    object.GetTransform().SetLocalScale(scale);
    object.AddComponent<MeshFilter>().SetSharedMesh(mesh);
    object.AddComponent<MeshRenderer>().materials = {&material};
    return object;
  }

  Duel() {
    Scene& scene = runtime.Scenes().CreateScene("Duel");
    SceneObject& eye = scene.CreateObject("Camera");
    eye.GetTransform().SetPosition({0.0f, 4.0f, -9.0f});
    eye.GetTransform().SetEulerAngles({18.0f, 0.0f, 0.0f});
    eye.AddComponent<Camera>();

    Shape(scene, ground, Paint({0.35f, 0.6f, 0.3f, 1.0f}), {0.0f, 0.0f, 5.0f}).GetComponent<MeshRenderer>()->castShadows = false;
    Material& skin = Paint({0.9f, 0.7f, 0.55f, 1.0f});
    for (float side : {-1.0f, 1.0f}) {
      Shape(scene, capsule, Paint({0.2f, 0.3f, side > 0 ? 0.8f : 0.2f, 1.0f}), {side * 2.5f, 1.2f, side > 0 ? 9.0f : -2.0f});
      Shape(scene, head, skin, {side * 2.5f, 2.35f, side > 0 ? 9.0f : -2.0f});
    }
    Material& wood = Paint({0.6f, 0.4f, 0.2f, 1.0f});
    Material& glass = Paint({0.3f, 0.7f, 0.9f, 1.0f});
    Shape(scene, box, wood, {0.0f, 0.5f, 4.0f}, {1.6f, 1.0f, 1.0f});  // the base part
    for (int i = 0; i < 5; ++i) {
      Shape(scene, i % 2 == 0 ? cylinder : box, glass, {-1.0f + 0.5f * static_cast<float>(i), 1.4f, 4.0f}, Vector3(0.4f));
    }
    Material& cardFace = Paint({0.95f, 0.95f, 0.9f, 1.0f});
    for (int i = 0; i < 4; ++i) {
      cards.push_back(&Shape(scene, card, cardFace, {-1.5f + static_cast<float>(i), 1.5f, 1.0f + static_cast<float>(i)}).GetTransform());
    }
    for (int i = 0; i < 8; ++i) {
      Shape(scene, box, glass, {-2.0f + 0.5f * static_cast<float>(i), 0.15f, 5.5f + 0.2f * static_cast<float>(i % 3)},
            Vector3(0.25f));
    }

    SceneObject& hud = scene.CreateObject("Hud");
    hud.AddComponent<Canvas>();
    hud.AddComponent<RectTransform>();
    const char* texts[] = {"Level 1", "3 : 1", "250"};
    for (int i = 0; i < 3; ++i) {
      SceneObject& label = hud.CreateChild("Label");
      RectTransform& rect = label.AddComponent<RectTransform>();
      rect.anchorMin = rect.anchorMax = {0.2f + 0.3f * static_cast<float>(i), 0.95f};
      rect.sizeDelta = {300.0f, 90.0f};
      TextLabel& text = label.AddComponent<TextLabel>();
      text.text = texts[i];
      text.fontSize = 64.0f;
      text.alignment = TextAlignment::MiddleCenter;
    }
    for (int i = 0; i < 2; ++i) {
      SceneObject& image = hud.CreateChild("Image");
      RectTransform& rect = image.AddComponent<RectTransform>();
      rect.anchorMin = rect.anchorMax = {0.1f + 0.8f * static_cast<float>(i), 0.88f};
      rect.sizeDelta = {90.0f, 90.0f};
      image.AddComponent<Image>().color = {1.0f, 0.8f, 0.2f, 1.0f};
    }
    SceneObject& button = hud.CreateChild("Button");
    RectTransform& rect = button.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = {0.5f, 0.06f};
    rect.sizeDelta = {420.0f, 120.0f};
    button.AddComponent<Image>().color = {0.2f, 0.5f, 0.9f, 1.0f};
    button.AddComponent<Button>();
    SceneObject& caption = button.CreateChild("Caption");
    RectTransform& captionRect = caption.AddComponent<RectTransform>();
    captionRect.anchorMin = {0.0f, 0.0f};
    captionRect.anchorMax = {1.0f, 1.0f};
    captionRect.sizeDelta = {0.0f, 0.0f};
    TextLabel& captionText = caption.AddComponent<TextLabel>();
    captionText.text = "Throw!";
    captionText.fontSize = 56.0f;
    captionText.alignment = TextAlignment::MiddleCenter;
    runtime.Frame(1.0 / 60.0);  // starts everything and lays the interface out
  }

  // The cards fly on, as they do between two frames.
  void Move(int frame) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const float t = static_cast<float>((frame + static_cast<int>(i) * 13) % 90) / 90.0f;
      cards[i]->SetPosition({-1.5f + static_cast<float>(i), 1.5f + t, t * 4.0f});
      cards[i]->SetRotation(glm::angleAxis(t * 12.0f, Vector3(0.0f, 1.0f, 0.0f)));
    }
  }
};

struct Figures {
  double medianMs = 0.0;
  double p99Ms = 0.0;
  int drawCalls = 0;
  std::size_t triangles = 0;
  double allocationsPerFrame = 0.0;
} g_figures;

TestSupport::VirtualDisplay* g_display = nullptr;
std::unique_ptr<Window> g_window;
std::unique_ptr<Renderer> g_renderer;

void BM_DuelFrame(benchmark::State& state) {
  Duel duel;
  const WindowMetrics& metrics = g_window->Metrics();
  std::vector<double> frames;
  frames.reserve(1 << 16);
  std::vector<PointerEvent> pointers;
  pointers.reserve(16);
  int frame = 0;
  // Once to upload the meshes and glyphs, as the first frame of a level does.
  g_renderer->Render(duel.runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, {});
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    duel.Move(frame++);
    const std::uint64_t before = BenchSupport::AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    g_renderer->Render(duel.runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, {});
    allocations += BenchSupport::AllocationCount() - before;
    g_renderer->Finish();
    g_window->Present();
    const auto end = std::chrono::steady_clock::now();
    frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    g_window->PollEvents(pointers);
    pointers.clear();
  }
  std::sort(frames.begin(), frames.end());
  g_figures.medianMs = frames[frames.size() / 2];
  g_figures.p99Ms = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  g_figures.drawCalls = g_renderer->Stats().drawCalls;
  g_figures.triangles = g_renderer->Stats().triangles;
  g_figures.allocationsPerFrame = static_cast<double>(allocations) / static_cast<double>(frames.size());
  state.counters["p99_ms"] = g_figures.p99Ms;
  state.counters["draw_calls"] = g_figures.drawCalls;
  state.counters["triangles"] = static_cast<double>(g_figures.triangles);
  state.counters["allocs"] = g_figures.allocationsPerFrame;
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The program's command to its first frame on screen: `play --screenshot --frames 1` does exactly
// that and quits, so its whole run is an upper bound of the cold start.
void BM_ColdStartToFirstFrame(benchmark::State& state) {
  const std::string command = "DISPLAY=" + g_display->Display() + " '" CARDDUEL_RELEASE_BIN "' play --screenshot /tmp/cardduel-bench-first-frame.png --frames 1 >/dev/null 2>&1";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("the program did not write its first frame");
      return;
    }
  }
  std::remove("/tmp/cardduel-bench-first-frame.png");
}
BENCHMARK(BM_ColdStartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = BenchSupport::IsSmokeRun(argc, argv);
  TestSupport::VirtualDisplay display;
  if (display.Display().empty()) {
    std::fprintf(stderr, "render_bench: %s\n", display.Error().c_str());
    return 1;
  }
  g_display = &display;
  setenv("DISPLAY", display.Display().c_str(), 1);
  Screen::Scope screen;
  WindowOptions options;
  options.paced = false;
  WindowFailure failure = WindowFailure::None;
  std::string error;
  g_window = Window::Open(options, failure, error);
  if (!g_window) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  g_renderer = Renderer::Create(error);
  if (!g_renderer) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  std::vector<char*> args(argv, argv + argc);
  std::string filter = "--benchmark_filter=BM_DuelFrame";
  if (smoke) args.push_back(filter.data());  // the cold start needs the release program built
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  BenchSupport::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("duel frame at 540 x 960: median %.2f ms, p99 %.2f ms (goal 8 ms); %d draw calls, %zu triangles; "
              "%.1f heap allocations a frame in drawing it (the driver's included)\n",
              g_figures.medianMs, g_figures.p99Ms, g_figures.drawCalls, g_figures.triangles, g_figures.allocationsPerFrame);
  if (!smoke && reporter.Median("BM_ColdStartToFirstFrame") > 0) {
    std::printf("cold start to the first presented frame: median %.0f ms (goal 300 ms)\n",
                reporter.Median("BM_ColdStartToFirstFrame"));
  }
  g_renderer.reset();
  g_window.reset();
  return 0;
}
