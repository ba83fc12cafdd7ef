/*
 * Drives a character from a per-frame stream that Start sets up and two game events open and
 * close. Each frame handles the joystick first and gravity second, as two separate moves of the
 * same controller. Joystick movement is worked out afresh every frame, while the vertical velocity
 * carries over from one frame to the next.
 */
#include "duel/character_input_handler.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/rx/sources.h"

namespace GameAssets::Scripts {

void CharacterInputHandler::Start() {
  // Looked up once, so a different main camera chosen later is not picked up; with no camera the
  // joystick has no effect but gravity still runs.
  camera = Engine::Camera::Main();
  Corvane::GameEvent* started = onGameStart.Get();
  Corvane::GameEvent* ended = onGameEnded.Get();
  // Without its channels the character never moves: the window never opens.
  if (!started || !ended) return;
  // TakeUntil ends the stream for good, so a later onGameStart does not reopen it, and an
  // onGameEnded raised before any start closes it too. The callback captures this, so AddTo ties
  // the subscription to the scene object's life.
  Engine::Rx::EveryUpdate()
      .SkipUntil(started->AsObservable())
      .TakeUntil(ended->AsObservable())
      .Subscribe([this](std::int64_t) { FrameStep(); })
      .AddTo(GetSceneObject());
}

void CharacterInputHandler::FrameStep() {
  InputMagnitude();
  Engine::CharacterController* mover = controller.Get();
  if (!mover) return;
  if (!mover->IsGrounded()) verticalVelocity -= 1.0f;
  mover->Move(Engine::Vector3(0.0f, verticalVelocity * 0.2f * Engine::Time::DeltaTime(), 0.0f));
}

void CharacterInputHandler::InputMagnitude() {
  const Engine::Joystick* stick = joystick.Get();
  if (!stick) return;
  const float h = stick->Horizontal();
  const float v = stick->Vertical();
  // Compares squares, so the default 0.1 means a deflection of about 0.32. A stick at (0.3, 0)
  // gives 0.09 and is ignored; (0.2, 0.25) gives 0.1025 and moves.
  if (h * h + v * v > allowPlayerRotation) PlayerMoveAndRotation();
}

void CharacterInputHandler::PlayerMoveAndRotation() {
  const Engine::Joystick* stick = joystick.Get();
  const Engine::Camera* view = camera.Get();
  Engine::CharacterController* mover = controller.Get();
  // Checked again here because this method is also registered as an operation and can be called
  // without InputMagnitude.
  if (!stick || !view || !mover) return;
  const float h = stick->Horizontal();
  const float v = stick->Vertical();
  // The camera's axes flattened onto the ground; a camera looking straight down has none.
  auto flat = [](Engine::Vector3 axis) {
    axis.y = 0.0f;
    const float length = glm::length(axis);
    // Rescaling to length 1 keeps the speed independent of the camera's pitch: looking down by 60
    // degrees leaves a flat forward of only 0.5.
    return length > 1e-6f ? axis / length : Engine::Vector3(0.0f);
  };
  const Engine::Vector3 forward = flat(view->Forward());
  const Engine::Vector3 right = flat(view->Right());
  // Not normalised, so the deflection sets the speed: half up at movementSpeed 2 gives 1 unit a
  // second.
  const Engine::Vector3 direction = forward * v + right * h;
  Engine::Transform& transform = GetTransform();
  // Opposing or missing axes can leave no direction, and a rotation cannot be built from a zero
  // vector.
  if (glm::length(direction) > 1e-6f) {
    const Engine::Quaternion target = Engine::LookRotation(direction, Engine::Axis::Up);
    // At 0.3 a turn of 90 degrees has 63 left after one frame and about 44 after two. A value of 1
    // snaps at once and 0 never turns.
    transform.SetRotation(glm::slerp(transform.Rotation(), target, rotationSpeed));
  }
  mover->Move(direction * (Engine::Time::DeltaTime() * movementSpeed));
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CharacterInputHandler>("CharacterInputHandler")
      .Summary(
          "From the first onGameStart to the first onGameEnded, moves its character with the joystick relative to "
          "the main camera through its controller, turning it towards where it goes, with a simple gravity.")
      .Field("movementSpeed", &CharacterInputHandler::movementSpeed)
      .Field("rotationSpeed", &CharacterInputHandler::rotationSpeed)
      .Field("allowPlayerRotation", &CharacterInputHandler::allowPlayerRotation)
      .Field("controller", &CharacterInputHandler::controller)
      .Required()
      .Field("joystick", &CharacterInputHandler::joystick)
      .Required()
      .Field("onNextLevelLoaded", &CharacterInputHandler::onNextLevelLoaded)
      .Field("onGameStart", &CharacterInputHandler::onGameStart)
      .Required()
      .Field("onGameEnded", &CharacterInputHandler::onGameEnded)
      .Required()
      .Operation("InputMagnitude", &CharacterInputHandler::InputMagnitude)
      .Operation("PlayerMoveAndRotation", &CharacterInputHandler::PlayerMoveAndRotation)
      .Validate([](const CharacterInputHandler& handler, Engine::ValidationContext& context) {
        // Written as a negated range so that NaN, which fails every comparison, is reported as
        // well.
        if (!(handler.rotationSpeed >= 0.0f && handler.rotationSpeed <= 1.0f)) {
          context.ErrorAt("/rotationSpeed", "expected a fraction of the turn from 0 to 1");
        }
      });
});

}  // namespace
}  // namespace GameAssets::Scripts
