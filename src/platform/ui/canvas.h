#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/screen.h"

namespace Engine {

class RectTransform;
class SceneObject;

enum class CanvasScaleMode {
  ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
  ScaleWithScreenSize,  // the reference resolution is scaled to the screen
};

// The root of an interface drawn over the whole screen. Its elements are the objects below it
// with a RectTransform; their rectangles are laid out from the canvas down, in canvas units.
//
// With ScaleWithScreenSize the scale is worked out from the screen and the reference resolution:
// matchWidthOrHeight 0 scales by the width ratio, 1 by the height ratio, and values between
// blend the two on a logarithmic scale, so a phone of another shape keeps a sensible size.
//
// Canvases draw in ascending sortOrder (on a tie, in the engine's lookup order); within one,
// elements draw depth first, parents before children, so the last drawn is the top-most.
class Canvas final : public Component {
public:
  // Authored.
  CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1.0f;
  Vector2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.0f;
  int sortOrder = 0;

  // Pixels per canvas unit on the current screen.
  float ScaleFactor() const;
  // The whole canvas in canvas units: the screen divided by the scale.
  Rect CanvasRect() const;
  Rect ToScreen(const Rect& canvasRect) const;

  // Lays out every active element now: rectangles, then the text of labels.
  void Layout();
  // The active elements of the last layout, in draw order.
  const std::vector<RectTransform*>& DrawList() const { return _drawList; }

  // The top-most element of this canvas under a screen point that takes taps (a tap target
  // image or label, a button, or an object with a tap handler), after a fresh layout.
  SceneObject* HitTest(Vector2 screenPoint);
  // The same over every live canvas, the top-most canvas first.
  static SceneObject* HitTestAll(Vector2 screenPoint);
  // Whether an element takes taps (and so keeps them from what lies below).
  static bool IsTapTarget(const SceneObject& object);

  // Live canvases in draw order.
  static std::vector<Canvas*> InDrawOrder();

  // Room in the draw list for every element below it, shown or not, so a panel shown mid-play
  // does not grow it.
  void Start() override;
  void LateUpdate() override { Layout(); }

private:
  // Fills `canvases` with the live canvases in draw order, keeping its room.
  static void GatherInDrawOrder(std::vector<Canvas*>& canvases);
  void LayOut(SceneObject& object, const Rect& parent, float scale);

  std::vector<RectTransform*> _drawList;
};

}  // namespace Engine
