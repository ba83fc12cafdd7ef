/*
 * Polls the screen's safe rectangle and turns it into anchor fractions for a panel. Awake finds
 * the panel, Start keeps the per-frame subscription in disposable, and Refresh passes a rectangle
 * on only when it differs from lastSafeArea.
 */
#include "presentation/safe_area.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/rx/sources.h"

namespace AppAssets::Scripts {

void SafeArea::Awake() { panel = GetSceneObject().GetComponent<Engine::RectTransform>(); }

void SafeArea::Start() {
  // Ends the previous subscription first, so a repeated Start still leaves one check per frame.
  disposable.Dispose();
  disposable = Engine::Rx::EveryUpdate().Subscribe([this](std::int64_t) { Refresh(); });
  disposable.AddTo(GetSceneObject());
}

void SafeArea::Stop() { disposable.Dispose(); }

void SafeArea::Refresh() {
  const Engine::Rect r = Engine::Screen::SafeArea();
  if (r != lastSafeArea) ApplySafeArea(r);
}

void SafeArea::ApplySafeArea(const Engine::Rect& r) {
  lastSafeArea = r;
  const float width = static_cast<float>(Engine::Screen::Width());
  const float height = static_cast<float>(Engine::Screen::Height());
  Engine::RectTransform* rect = panel.Get();
  if (!rect) return;
  // Anchors are fractions of the screen: on 1000 by 2000, a rectangle at (0, 100) sized 1000 by
  // 1800 gives (0, 0.05) and (1, 0.95).
  rect->SetAnchorMin(Engine::Vector2(r.x / width, r.y / height));
  rect->SetAnchorMax(Engine::Vector2((r.x + r.width) / width, (r.y + r.height) / height));
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<SafeArea>("SafeArea")
      .Summary(
          "Once a frame, when the screen's safe rectangle changed, anchors its object's panel to span it; Start and "
          "Stop switch the check.")
      .Operation("Start", &SafeArea::Start)
      .Operation("Stop", &SafeArea::Stop);
});

}  // namespace
}  // namespace AppAssets::Scripts
