// Drawing a duel frame at 540 x 960 on a virtual display with Mesa's software driver, so the
// figure holds for a machine without a GPU. Two scenes: a built one (both characters, the ground,
// a target of six parts, four flying cards with their ribbons, eight cut pieces, two particle
// bursts, and an interface of labels, images and a button), and the game itself, level 1 of the repository's Game scene with seed 5, played
// in-process by a script (the start tap and three swipes, so cards fly, bottles are cut and pieces
// fall while the opponent throws). Each frame is drawn, waited for and presented; the program
// prints the frame's median and 99th percentile, its draw calls and triangles, and the heap
// allocations of a steady frame (one that meets nothing new to send to the GPU). Any allocation
// in a steady frame fails the program. Then the cold start: the release program, from its
// command to its first presented frame (written as a picture).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/desktop/window.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/render/particle_burst.h"
#include "platform/render/renderer.h"
#include "platform/render/trail_ribbon.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_label.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "support/smoke_run.h"
#include "support/temp_folder.h"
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
      SceneObject& flying = Shape(scene, card, cardFace, {-1.5f + static_cast<float>(i), 1.5f, 1.0f + static_cast<float>(i)});
      flying.AddComponent<TrailRibbon>();
      cards.push_back(&flying.GetTransform());
    }
    // Splashes that go on for the whole run, slowly, so their particles stay in sight.
    for (float side : {-1.0f, 1.0f}) {
      SceneObject& splash = scene.CreateObject("Splash");
      splash.GetTransform().SetPosition({side * 0.8f, 1.6f, 4.0f});
      ParticleBurst& burst = splash.AddComponent<ParticleBurst>();
      burst.speed = 0.3f;
      burst.gravity = 0.0f;
      burst.lifetime = 1e6f;
      burst.size = 0.12f;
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

  // The cards fly on, as they do between two frames, and the frame runs (the ribbons note where
  // the cards are).
  void Move(int frame) {
    for (std::size_t i = 0; i < cards.size(); ++i) {
      const float t = static_cast<float>((frame + static_cast<int>(i) * 13) % 90) / 90.0f;
      cards[i]->SetPosition({-1.5f + static_cast<float>(i), 1.5f + t, t * 4.0f});
      cards[i]->SetRotation(glm::angleAxis(t * 12.0f, Vector3(0.0f, 1.0f, 0.0f)));
    }
    runtime.Frame(1.0 / 60.0);
  }
};

struct Figures {
  double medianMs = 0.0;
  double p99Ms = 0.0;
  int drawCalls = 0;         // the most in one frame
  std::size_t triangles = 0;  // the most in one frame
  std::size_t steadyFrames = 0;
  std::uint64_t steadyAllocations = 0;
};
Figures g_built, g_game;

TestSupport::VirtualDisplay* g_display = nullptr;
std::unique_ptr<Window> g_window;
std::unique_ptr<Renderer> g_renderer;
bool g_smoke = false;

// Times one frame: drawn, waited for and presented, its allocations counted on this thread
// while it draws. Only operator new's count: the GL driver allocates through malloc on the
// drawing thread (Mesa's software rasteriser does, every frame), which is not ours to change;
// the driver's worker threads are its own business too.
class FrameTimer {
public:
  explicit FrameTimer(Figures& figures) : _figures(figures) { _frames.reserve(1 << 14); }

  void Frame(Renderer& renderer, const SceneManager& scenes) {
    const WindowMetrics& metrics = g_window->Metrics();
    const std::uint64_t before = BenchSupport::ThisThreadNewAllocationCount();
    const auto start = std::chrono::steady_clock::now();
    renderer.Render(scenes, metrics.drawableWidth, metrics.drawableHeight, {});
    renderer.Finish();
    g_window->Present();
    const auto end = std::chrono::steady_clock::now();
    const std::uint64_t allocations = BenchSupport::ThisThreadNewAllocationCount() - before;
    _frames.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    const RenderStats& stats = renderer.Stats();
    if (stats.firstUses == 0) {
      ++_figures.steadyFrames;
      _figures.steadyAllocations += allocations;
    }
    _figures.drawCalls = std::max(_figures.drawCalls, stats.drawCalls);
    _figures.triangles = std::max(_figures.triangles, stats.triangles);
  }

  void Finish(benchmark::State& state) {
    if (_frames.empty()) return;
    std::sort(_frames.begin(), _frames.end());
    _figures.medianMs = _frames[_frames.size() / 2];
    _figures.p99Ms = _frames[std::min(_frames.size() - 1, _frames.size() * 99 / 100)];
    state.counters["p99_ms"] = _figures.p99Ms;
    state.counters["draw_calls"] = _figures.drawCalls;
    state.counters["triangles"] = static_cast<double>(_figures.triangles);
    state.counters["allocs"] = _figures.steadyFrames > 0 ? static_cast<double>(_figures.steadyAllocations) /
                                                               static_cast<double>(_figures.steadyFrames)
                                                         : 0.0;
  }

private:
  Figures& _figures;
  std::vector<double> _frames;
};

void BM_DuelFrame(benchmark::State& state) {
  Duel duel;
  g_built = {};
  FrameTimer timer(g_built);
  int frame = 0;
  // Once to upload the meshes and glyphs, as the first frame of a level does.
  const WindowMetrics& metrics = g_window->Metrics();
  g_renderer->Render(duel.runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, {});
  for (auto _ : state) {
    duel.Move(frame++);
    timer.Frame(*g_renderer, duel.runtime.Scenes());
    g_window->PollEvents();
  }
  timer.Finish(state);
}
BENCHMARK(BM_DuelFrame)->Unit(benchmark::kMillisecond)->Iterations(600);

// The start tap and three swipes at the board, in the pixels of a 540 x 960 screen.
constexpr const char* kGameScript = R"([
  {"at": 0.3, "tap": [270, 480]},
  {"at": 0.6, "fingerDown": [270, 100]}, {"at": 0.7, "fingerUp": [270, 335]},
  {"at": 2.5, "fingerDown": [270, 100]}, {"at": 2.6, "fingerUp": [270, 500]},
  {"at": 4.5, "fingerDown": [270, 100]}, {"at": 4.6, "fingerUp": [270, 467]}
])";

// Level 1 played in-process, each game frame drawn after its LateUpdate, from the start tap on.
void BM_GameFrame(benchmark::State& state) {
  TestSupport::TempFolder folder;
  const std::string script = folder.File("game.json");
  std::ofstream(script) << kGameScript;
  for (auto _ : state) {
    g_game = {};
    FrameTimer timer(g_game);
    // A renderer of its own: the run's fonts and meshes end with it.
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::Create(error);
    if (!renderer) {
      state.SkipWithError(error.c_str());
      return;
    }
    App::CommandLine line;
    line.command = "headless";
    line.words = {"--script", script, "--seconds", g_smoke ? "1.5" : "7", "--seed", "5", "--screen", "540x960"};
    renderer->SetAssetRoot(App::ResolveAssetRoot(line.assetRoot));
    std::ostringstream trace, err;
    Disposable hook;
    const int status = App::RunHeadlessCommand(line, trace, err, [&](Runtime& runtime) {
      hook = runtime.AddHook(FrameHook::Render, [&] {
        if (runtime.GetClock().gameTime >= 0.3) timer.Frame(*renderer, runtime.Scenes());
      });
    });
    hook.Dispose();
    if (status != 0) {
      state.SkipWithError(("the headless run failed: " + err.str()).c_str());
      return;
    }
    timer.Finish(state);
  }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kSecond)->Iterations(1);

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
  g_smoke = smoke;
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
  std::string filter = "--benchmark_filter=BM_DuelFrame|BM_GameFrame";
  if (smoke) args.push_back(filter.data());  // the cold start needs the release program built
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  BenchSupport::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool allocating = false;
  for (const auto& [name, figures] : {std::pair{"built duel", &g_built}, std::pair{"level 1", &g_game}}) {
    std::printf("%s frame at 540 x 960: median %.2f ms, p99 %.2f ms (goal 8 ms); up to %d draw calls and %zu "
                "triangles; %llu heap allocations in %zu steady frames (goal 0)\n",
                name, figures->medianMs, figures->p99Ms, figures->drawCalls, figures->triangles,
                static_cast<unsigned long long>(figures->steadyAllocations), figures->steadyFrames);
    allocating = allocating || figures->steadyAllocations > 0;
  }
  if (!smoke && reporter.Median("BM_ColdStartToFirstFrame") > 0) {
    std::printf("cold start to the first presented frame: median %.0f ms (goal 300 ms)\n",
                reporter.Median("BM_ColdStartToFirstFrame"));
  }
  g_renderer.reset();
  g_window.reset();
  if (allocating) {
    std::fprintf(stderr, "render_bench: a steady frame allocated on the heap\n");
    return 1;
  }
  return 0;
}
