#pragma once

#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"

namespace AppAssets::Scripts {

// Keeps its object's interface panel inside the screen's safe rectangle: once a frame it reads the
// rectangle and, when it differs from the one last applied, sets the panel's anchors to span it
// (the offsets stay as authored). Start (also before the first frame) begins the check, Stop ends
// it; it also ends with the object.
class SafeArea final : public Engine::Component {
public:
  void Awake() override;
  void Start() override;
  void Stop();

  Engine::Ref<Engine::RectTransform> panel;

private:
  void Refresh();
  void ApplySafeArea(const Engine::Rect& r);

  Engine::Rect lastSafeArea;
  Engine::Disposable disposable;
};

}  // namespace AppAssets::Scripts
