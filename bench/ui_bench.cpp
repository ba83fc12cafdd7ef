// Laying out a phone interface of 40 elements (panels, images, buttons and a dozen text labels)
// after the screen changed, so every rectangle and every label's glyphs are placed anew; against
// the peer of the same 40 rectangles worked out in a flat loop with no hierarchy and no text,
// measured in the same run.
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_label.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"

namespace {

using namespace Engine;

constexpr int Panels = 4;
constexpr int ChildrenPerPanel = 9;  // 4 + 4 x 9 = 40 elements

RectTransform& Element(SceneObject& parent, int index, Vector2 anchorMin, Vector2 anchorMax) {
  SceneObject& object = parent.CreateChild("Element" + std::to_string(index));
  RectTransform& rect = object.AddComponent<RectTransform>();
  rect.anchorMin = anchorMin;
  rect.anchorMax = anchorMax;
  rect.sizeDelta = anchorMin == anchorMax ? Vector2(160.0f, 80.0f) : Vector2(-20.0f, -20.0f);
  rect.anchoredPosition = {4.0f * static_cast<float>(index % 5), -3.0f * static_cast<float>(index % 7)};
  return rect;
}

// Four panels, one per quarter of the screen, each with a title, two value labels, images and
// buttons: what the game's HUD, menus and popups hold at most at once.
struct Interface {
  Runtime runtime;
  Canvas* canvas = nullptr;

  Interface() {
    Scene& scene = runtime.Scenes().CreateScene("Bench");
    SceneObject& root = scene.CreateObject("Canvas");
    canvas = &root.AddComponent<Canvas>();
    int index = 0;
    for (int p = 0; p < Panels; ++p) {
      const Vector2 min(0.5f * static_cast<float>(p % 2), 0.5f * static_cast<float>(p / 2));
      RectTransform& panel = Element(root, index++, min, min + Vector2(0.5f));
      panel.GetSceneObject().AddComponent<Image>();
      for (int c = 0; c < ChildrenPerPanel; ++c) {
        const Vector2 at(0.2f + 0.3f * static_cast<float>(c % 3), 0.2f + 0.3f * static_cast<float>(c / 3));
        RectTransform& child = Element(panel.GetSceneObject(), index++, at, at);
        SceneObject& object = child.GetSceneObject();
        if (c < 3) {
          TextLabel& label = object.AddComponent<TextLabel>();
          label.text = c == 0 ? "<b>Level</b> 12" : c == 1 ? "<color=#ffd700>1234</color> coins" : "Tap to start";
          label.fontSize = 32.0f;
          label.alignment = TextAlignment::MiddleCenter;
        } else if (c < 6) {
          object.AddComponent<Image>();
        } else {
          object.AddComponent<Image>();
          object.AddComponent<Button>();
        }
      }
    }
  }
};

void BM_LayoutAfterScreenChange(benchmark::State& state) {
  Screen::Scope screen;
  Interface ui;
  ui.canvas->Layout();
  state.counters["elements"] = static_cast<double>(ui.canvas->DrawList().size());
  const int heights[2] = {1920, 2340};
  int turn = 0;
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    Screen::SetSize(1080, heights[turn ^= 1]);
    const std::uint64_t before = BenchSupport::AllocationCount();
    ui.canvas->Layout();
    allocations += BenchSupport::AllocationCount() - before;
    benchmark::DoNotOptimize(ui.canvas->DrawList().data());
  }
  state.counters["allocs/layout"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LayoutAfterScreenChange)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The peer: the same anchors and offsets over as many rectangles in a flat array, each panel in
// the canvas and each child in its panel.
void BM_FlatRectangles(benchmark::State& state) {
  Screen::Scope screen;
  Interface ui;
  ui.canvas->Layout();
  std::vector<RectTransform*> elements = ui.canvas->DrawList();
  std::vector<Rect> rects(elements.size());
  const int heights[2] = {1920, 2340};
  int turn = 0;
  for (auto _ : state) {
    Screen::SetSize(1080, heights[turn ^= 1]);
    const Rect whole = ui.canvas->CanvasRect();
    Rect panel = whole;
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const bool isPanel = i % (ChildrenPerPanel + 1) == 0;
      rects[i] = elements[i]->RectIn(isPanel ? whole : panel);
      if (isPanel) panel = rects[i];
    }
    benchmark::DoNotOptimize(rects.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatRectangles)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double peer = reporter.Median("BM_FlatRectangles");
  const double layout = reporter.Median("BM_LayoutAfterScreenChange");
  if (peer > 0.0 && layout >= 0.0) {
    std::printf(
        "BM_LayoutAfterScreenChange: median %.2f us (goal: at most 100 us), %.1f x the flat rectangles (%.3f us)\n",
        layout, layout / peer, peer);
  }
  return 0;
}
