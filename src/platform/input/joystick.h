#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/tap_handler.h"

namespace Engine {

struct FingerEvent;

// An on-screen stick over its element's rectangle (the element needs a RectTransform on a
// canvas). A finger that goes down inside the rectangle takes the stick; while it stays down,
// its offset from the rectangle's centre, divided by the handle's reach, is the deflection,
// kept within length 1. Only that finger moves the stick; it goes back to (0, 0) when the finger
// goes up or the joystick is switched off.
//
// The reach is `handleRange` times half the rectangle's smaller side. A deflection shorter than
// `deadZone` reads as (0, 0); past it the value is passed on as it is.
//
// A quick touch on the stick is also a tap; the stick takes it, so it never reaches what lies
// below (a collider behind the control, say).
class Joystick final : public Component, public TapHandler {
public:
  // Authored.
  float deadZone = 0.1f;
  float handleRange = 1.0f;

  // Each in -1..1: right and up are positive.
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vector2 Direction() const;
  // The deflection before the dead zone.
  Vector2 RawDirection() const { return _raw; }
  bool IsHeld() const { return _finger.has_value(); }

  // The centre and reach of the stick in screen pixels, as a finger going down now would see them.
  Vector2 ScreenCenter() const;
  float ScreenReach() const;

  void Awake() override;
  void OnDisable() override;
  void OnTap(const Tap& /*tap*/) override {}

private:
  void OnDown(const FingerEvent& event);
  void OnMove(const FingerEvent& event);
  void OnUp(const FingerEvent& event);
  void Follow(Vector2 position);

  std::optional<int> _finger;
  Vector2 _center{0.0f};
  float _reach = 1.0f;
  Vector2 _raw{0.0f};
};

}  // namespace Engine
