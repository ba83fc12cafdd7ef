/*
 * Turns one finger's position into a stick deflection. Awake subscribes to the finger events;
 * OnDown claims a finger and fixes the centre and reach for the whole hold, Follow computes the
 * raw deflection from them, and OnUp or OnDisable lets go. The dead zone is applied only on
 * reading, so the stored value stays unfiltered.
 */
#include "platform/input/joystick.h"

#include <algorithm>

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"

namespace Engine {

Vector2 Joystick::Direction() const {
  // With deadZone 0.1 a raw (0.05, 0) reads (0, 0), while (0.2, 0) stays (0.2, 0): nothing is
  // rescaled past the threshold.
  if (glm::length(_raw) < deadZone) return Vector2(0.0f);
  return _raw;
}

Vector2 Joystick::ScreenCenter() const {
  const RectTransform* rect = GetSceneObject().GetComponent<RectTransform>();
  return rect ? rect->ScreenRect().Center() : Vector2(0.0f);
}

float Joystick::ScreenReach() const {
  const RectTransform* rect = GetSceneObject().GetComponent<RectTransform>();
  if (!rect) return 0.0f;
  const Rect area = rect->ScreenRect();
  return handleRange * 0.5f * std::min(area.width, area.height);
}

void Joystick::Awake() {
  Input& input = Input::Current();
  input.fingerDown.Subscribe([this](const FingerEvent& e) { OnDown(e); }).AddTo(GetSceneObject());
  input.fingerMove.Subscribe([this](const FingerEvent& e) { OnMove(e); }).AddTo(GetSceneObject());
  input.fingerUp.Subscribe([this](const FingerEvent& e) { OnUp(e); }).AddTo(GetSceneObject());
}

// The subscriptions outlive a disable, so the finger is let go here; if still touching after a
// re-enable, it must go down again to take the stick.
void Joystick::OnDisable() {
  _finger.reset();
  _raw = Vector2(0.0f);
}

void Joystick::OnDown(const FingerEvent& event) {
  if (_finger || !IsActiveAndEnabled()) return;
  const RectTransform* rect = GetSceneObject().GetComponent<RectTransform>();
  if (!rect) return;
  const Rect area = rect->ScreenRect();
  if (!area.Contains(event.position)) return;
  _finger = event.finger;
  _center = area.Center();
  _reach = handleRange * 0.5f * std::min(area.width, area.height);
  Follow(event.position);
}

void Joystick::OnMove(const FingerEvent& event) {
  // An empty _finger equals no finger number, so moves are ignored while nothing holds the stick.
  if (_finger == event.finger) Follow(event.position);
}

void Joystick::OnUp(const FingerEvent& event) {
  if (_finger != event.finger) return;
  _finger.reset();
  _raw = Vector2(0.0f);
}

void Joystick::Follow(Vector2 position) {
  if (_reach <= 0.0f) {
    _raw = Vector2(0.0f);
    return;
  }
  // For a 200 x 100 element with handleRange 1 the reach is 50: a finger 30 right of centre gives
  // (0.6, 0), and one 80 right gives 1.6, cut to (1, 0).
  Vector2 offset = (position - _center) / _reach;
  const float length = glm::length(offset);
  if (length > 1.0f) offset /= length;
  _raw = offset;
}

namespace {
const TypeRegistration registration([] {
  RegisterComponent<Joystick>("Joystick")
      .Summary(
          "An on-screen stick over its element: a finger going down inside it deflects it by its offset from "
          "the centre over handleRange x half the smaller side, within length 1; shorter than deadZone reads 0; "
          "back to 0 when the finger goes up.")
      .Field("deadZone", &Joystick::deadZone)
      .Field("handleRange", &Joystick::handleRange)
      .Validate([](const Joystick& joystick, ValidationContext& context) {
        // The negated range also reports NaN, which fails both comparisons.
        if (!(joystick.deadZone >= 0.0f && joystick.deadZone < 1.0f)) {
          context.ErrorAt("/deadZone", "expected a dead zone from 0 up to (not including) 1");
        }
        if (!(joystick.handleRange > 0.0f)) context.ErrorAt("/handleRange", "expected a positive reach");
      });
});
}  // namespace

}  // namespace Engine
