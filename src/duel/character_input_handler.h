#pragma once

#include "platform/assets/authoring_only.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/joystick.h"
#include "platform/media/camera.h"
#include "platform/physics/character_controller.h"
#include "signals/game_event_base.h"

namespace GameAssets::Scripts {

// Moves a character with an on-screen joystick from the first raise of onGameStart to the first
// raise of onGameEnded (once per component life): up moves it away from the main camera along
// the ground, right to the camera's right, at movementSpeed units a second per unit of
// deflection, turning it towards where it goes by rotationSpeed of the remaining turn a frame.
// Deflections whose squared length is no more than allowPlayerRotation are ignored. A simple
// gravity pulls it down while it is off the ground. It moves only through its controller.
class CharacterInputHandler final : public Engine::Component {
public:
  void Start() override;

  // The dead zone, then movement and turning past it.
  void InputMagnitude();
  // One frame of camera-relative movement and turning.
  void PlayerMoveAndRotation();

  float movementSpeed = 2.0f;        // units per second at a deflection of length 1
  float rotationSpeed = 0.3f;        // fraction of the remaining turn a frame, 0 to 1
  float allowPlayerRotation = 0.1f;  // dead zone on the squared deflection length
  Engine::Ref<Engine::CharacterController> controller;
  Engine::Ref<Engine::Joystick> joystick;
  Engine::AuthoringOnly<Engine::Ref<Corvane::GameEvent>> onNextLevelLoaded;
  Engine::Ref<Corvane::GameEvent> onGameStart;
  Engine::Ref<Corvane::GameEvent> onGameEnded;

  float VerticalVelocity() const { return verticalVelocity; }

private:
  void FrameStep();

  float verticalVelocity = 0.0f;  // only ever decreases
  Engine::Ref<Engine::Camera> camera;
};

}  // namespace GameAssets::Scripts
