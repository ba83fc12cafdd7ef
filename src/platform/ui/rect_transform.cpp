/*
 * Turns anchors, pivot, position and size into actual rectangles and registers the component's
 * fields and setters by name. RectIn does the arithmetic for one level. CanvasRect applies it
 * recursively from the nearest canvas down, and ScreenRect converts the result to pixels. These
 * are computed afresh from the current fields on every call and do not touch the rectangle kept
 * from the last layout.
 */
#include "platform/ui/rect_transform.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"

namespace Engine {

void RectTransform::SetOffsetMin(Vector2 value) {
  // Read before sizeDelta changes, since OffsetMax depends on it. With position 0, size 100 and
  // pivot 0.5 the corners are -50 and 50; setting the lower one to -20 gives size 70 and position
  // 15, and the upper corner is still 15 + 35 = 50.
  const Vector2 max = OffsetMax();
  sizeDelta = max - value;
  anchoredPosition = value + sizeDelta * pivot;
}

void RectTransform::SetOffsetMax(Vector2 value) {
  const Vector2 min = OffsetMin();
  sizeDelta = value - min;
  anchoredPosition = min + sizeDelta * pivot;
}

Rect RectTransform::RectIn(const Rect& parent) const {
  const Vector2 origin = parent.Min();
  const Vector2 size = parent.Size();
  // For a parent 1000 wide at 0, anchors 0 and 1, pivot 0.5, position 0 and sizeDelta -40, the
  // corners land at 20 and 980: a margin of 20 on each side.
  const Vector2 min = origin + anchorMin * size + OffsetMin();
  const Vector2 max = origin + anchorMax * size + OffsetMax();
  return {min.x, min.y, max.x - min.x, max.y - min.y};
}

Canvas* RectTransform::GetCanvas() const {
  for (SceneObject* object = &GetSceneObject(); object; object = object->Parent()) {
    if (Canvas* canvas = object->GetComponent<Canvas>()) return canvas;
  }
  return nullptr;
}

Rect RectTransform::CanvasRect() const {
  const SceneObject& own = GetSceneObject();
  // The canvas's own object covers the whole canvas, whatever its anchors say.
  if (Canvas* canvas = own.GetComponent<Canvas>()) return canvas->CanvasRect();
  for (SceneObject* parent = own.Parent(); parent; parent = parent->Parent()) {
    if (Canvas* canvas = parent->GetComponent<Canvas>()) return RectIn(canvas->CanvasRect());
    // The parent's rectangle is worked out the same way first. Ancestors with neither a canvas nor
    // a RectTransform are passed over.
    if (const RectTransform* rect = parent->GetComponent<RectTransform>()) return RectIn(rect->CanvasRect());
  }
  return {};
}

Rect RectTransform::ScreenRect() const {
  Canvas* canvas = GetCanvas();
  if (!canvas) return {};
  return canvas->ToScreen(CanvasRect());
}

namespace {
const TypeRegistration registration([] {
  RegisterComponent<RectTransform>("RectTransform")
      .Summary(
          "The layout rectangle of an interface element: anchors (fractions of the parent's rectangle, "
          "origin bottom-left), the pivot's position from the anchors, the size added to the anchored span, "
          "and the pivot (a fraction of its own size). Canvas units.")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta)
      .Field("pivot", &RectTransform::pivot)
      .Operation("SetAnchorMin", &RectTransform::SetAnchorMin)
      .Operation("SetAnchorMax", &RectTransform::SetAnchorMax)
      .Operation("SetAnchoredPosition", &RectTransform::SetAnchoredPosition)
      .Operation("SetSizeDelta", &RectTransform::SetSizeDelta)
      .Operation("SetPivot", &RectTransform::SetPivot)
      .Operation("SetOffsetMin", &RectTransform::SetOffsetMin)
      .Operation("SetOffsetMax", &RectTransform::SetOffsetMax);
});
}  // namespace

}  // namespace Engine
