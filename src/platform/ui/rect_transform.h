#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/screen.h"

namespace Engine {

class Canvas;

// The layout rectangle of an interface element, placed inside its parent's rectangle (the
// nearest ancestor with one; the canvas for the top elements).
//
// Anchors are fractions of the parent rectangle (0..1, origin bottom-left). With both anchors at
// one point the element has the size `sizeDelta` and its pivot sits `anchoredPosition` away from
// that point; with anchors apart, the element stretches with the parent and `sizeDelta` is what
// it adds to the anchored span. Equivalently its corners are the anchored corners moved by
// OffsetMin() and OffsetMax(). Units are canvas units: pixels divided by the canvas scale.
class RectTransform final : public Component {
public:
  // Authored.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 pivot{0.5f, 0.5f};

  void SetAnchorMin(Vector2 value) { anchorMin = value; }
  void SetAnchorMax(Vector2 value) { anchorMax = value; }
  void SetAnchoredPosition(Vector2 value) { anchoredPosition = value; }
  void SetSizeDelta(Vector2 value) { sizeDelta = value; }
  void SetPivot(Vector2 value) { pivot = value; }

  // The lower-left corner's offset from the lower-left anchor, and the upper-right's from the
  // upper-right anchor. Setting one keeps the other corner where it is.
  Vector2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 OffsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1.0f) - pivot); }
  void SetOffsetMin(Vector2 value);
  void SetOffsetMax(Vector2 value);

  // This element's rectangle inside a parent rectangle.
  Rect RectIn(const Rect& parent) const;

  // The canvas this element lies on: the nearest one on its object or an ancestor, or none.
  Canvas* GetCanvas() const;
  // Worked out now from the canvas down: in canvas units, and in screen pixels. Empty when the
  // element lies on no canvas.
  Rect CanvasRect() const;
  Rect ScreenRect() const;

  // What the canvas's last layout gave this element, in screen pixels.
  const Rect& LaidOutScreenRect() const { return _laidOut; }

private:
  friend class Canvas;
  Rect _laidOut;
};

}  // namespace Engine
