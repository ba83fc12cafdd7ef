/*
 * Lays out a tree of interface objects and finds the one a tap lands on. Layout walks down from
 * the canvas's object, hands each child its parent's rectangle in canvas units, stores the result
 * in pixels on the RectTransform and appends it to the draw list. HitTest lays out again and reads
 * that list backwards, so the last drawn wins; HitTestAll does the same over the canvases. The
 * draw list holds raw pointers, so it is good only while the elements of the last layout live.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/tap_handler.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Engine {
namespace {

// The live canvases of the last hit test, kept between taps so that a tap allocates nothing.
std::vector<Canvas*>& HitTestCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

}  // namespace

float Canvas::ScaleFactor() const {
  // CanvasRect divides by this result, so a zero or negative factor counts as 1.
  if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.0f ? scaleFactor : 1.0f;
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) return 1.0f;
  const Vector2 screen = Screen::Size();
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  const float byWidth = std::log2(screen.x / referenceResolution.x);
  const float byHeight = std::log2(screen.y / referenceResolution.y);
  // With a 1080 x 1920 reference on a 2160 x 1920 screen, byWidth is 1 and byHeight 0: match 0
  // gives a scale of 2, match 1 gives 1, and match 0.5 gives about 1.41.
  return std::exp2(byWidth + (byHeight - byWidth) * match);
}

Rect Canvas::CanvasRect() const {
  const Vector2 size = Screen::Size() / ScaleFactor();
  return {0.0f, 0.0f, size.x, size.y};
}

Rect Canvas::ToScreen(const Rect& r) const {
  const float scale = ScaleFactor();
  return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

void Canvas::Start() {
  std::size_t elements = 0;
  GetSceneObject().VisitTree([&elements](SceneObject& object) {
    if (object.GetComponent<RectTransform>()) ++elements;
  });
  _drawList.reserve(elements);
  constexpr std::size_t kCanvasRoom = 16;
  HitTestCanvases().reserve(kCanvasRoom);
}

void Canvas::Layout() {
  // Cleared before the active check, so an inactive canvas ends up with an empty list and takes no
  // taps.
  _drawList.clear();
  SceneObject& root = GetSceneObject();
  if (!root.ActiveInHierarchy()) return;
  const float scale = ScaleFactor();
  const Rect whole = CanvasRect();
  if (RectTransform* own = root.GetComponent<RectTransform>()) {
    // The canvas's own element covers the whole canvas; its anchors and size are not consulted.
    own->_laidOut = ToScreen(whole);
    _drawList.push_back(own);
  }
  if (TextLabel* label = root.GetComponent<TextLabel>()) label->LayOut(whole, scale);
  for (const auto& child : root.Children()) LayOut(*child, whole, scale);
}

void Canvas::LayOut(SceneObject& object, const Rect& parent, float scale) {
  if (!object.ActiveInHierarchy() || object.IsBeingDestroyed()) return;
  if (object.GetComponent<Canvas>()) return;  // a canvas of its own lays itself out
  // An object without a RectTransform is not drawn, but passes its parent's rectangle on to its
  // children.
  Rect rect = parent;
  if (RectTransform* element = object.GetComponent<RectTransform>()) {
    rect = element->RectIn(parent);
    element->_laidOut = ToScreen(rect);
    _drawList.push_back(element);
    if (TextLabel* label = object.GetComponent<TextLabel>()) label->LayOut(rect, scale);
  }
  for (const auto& child : object.Children()) LayOut(*child, rect, scale);
}

bool Canvas::IsTapTarget(const SceneObject& object) {
  for (const auto& component : object.Components()) {
    if (!component->Enabled()) continue;
    if (auto* image = dynamic_cast<const Image*>(component.get())) {
      // A false tapTarget does not end the search: a Button further along on the same object still
      // makes it a target.
      if (image->tapTarget) return true;
    } else if (auto* label = dynamic_cast<const TextLabel*>(component.get())) {
      if (label->tapTarget) return true;
    } else if (dynamic_cast<const TapHandler*>(component.get())) {
      return true;
    }
  }
  return false;
}

SceneObject* Canvas::HitTest(Vector2 screenPoint) {
  Layout();
  for (auto it = _drawList.rbegin(); it != _drawList.rend(); ++it) {
    RectTransform* element = *it;
    // An element under the point that takes no taps is passed over, so the tap goes on to what was
    // drawn before it.
    if (element->LaidOutScreenRect().Contains(screenPoint) && IsTapTarget(element->GetSceneObject())) {
      return &element->GetSceneObject();
    }
  }
  return nullptr;
}

void Canvas::GatherInDrawOrder(std::vector<Canvas*>& canvases) {
  canvases.clear();
  if (!Runtime::Exists()) return;
  ForEachObjectOfType<Canvas>([&canvases](Canvas& canvas) {
    if (!canvas.IsActiveAndEnabled()) return;
    // After every canvas of the same or a lower order: a stable sort without a sort buffer.
    const auto at = std::upper_bound(canvases.begin(), canvases.end(), canvas.sortOrder,
                                     [](int order, const Canvas* other) { return order < other->sortOrder; });
    // With orders 0 and 1 in the list, another canvas of order 0 goes between them, so ties keep
    // the lookup order.
    canvases.insert(at, &canvas);
  });
}

std::vector<Canvas*> Canvas::InDrawOrder() {
  std::vector<Canvas*> canvases;
  GatherInDrawOrder(canvases);
  return canvases;
}

SceneObject* Canvas::HitTestAll(Vector2 screenPoint) {
  // This list is shared by every call, so nothing inside the loop may gather canvases into it
  // again; HitTest only works on its own canvas.
  std::vector<Canvas*>& canvases = HitTestCanvases();
  GatherInDrawOrder(canvases);
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    if (SceneObject* hit = (*it)->HitTest(screenPoint)) return hit;
  }
  return nullptr;
}

namespace {
const TypeRegistration registration([] {
  RegisterEnum<CanvasScaleMode>("CanvasScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
  RegisterComponent<Canvas>("Canvas")
      .Summary(
          "The root of an interface over the whole screen. ScaleWithScreenSize scales referenceResolution to "
          "the screen by width (matchWidthOrHeight 0), height (1) or a logarithmic blend; ConstantPixelSize "
          "uses scaleFactor pixels per unit. Higher sortOrder draws on top.")
      .Field("scaleMode", &Canvas::scaleMode)
      .Field("scaleFactor", &Canvas::scaleFactor)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortOrder", &Canvas::sortOrder)
      .Validate([](const Canvas& canvas, ValidationContext& context) {
        // The tests here are negated so that NaN, which fails every comparison, is reported as
        // well.
        if (!(canvas.referenceResolution.x > 0.0f && canvas.referenceResolution.y > 0.0f)) {
          context.ErrorAt("/referenceResolution", "expected a positive width and height in pixels");
        }
        if (!(canvas.matchWidthOrHeight >= 0.0f && canvas.matchWidthOrHeight <= 1.0f)) {
          context.ErrorAt("/matchWidthOrHeight", "expected a number from 0 (width) to 1 (height)");
        }
        if (!(canvas.scaleFactor > 0.0f)) context.ErrorAt("/scaleFactor", "expected a positive scale");
      });
});
}  // namespace

}  // namespace Engine
