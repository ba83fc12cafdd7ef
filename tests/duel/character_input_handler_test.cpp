/*
 * Steers a character through an on-screen joystick and checks its path, its facing and its fall.
 * Queued finger events deflect the stick, the handler turns the deflection into ground movement
 * relative to the main camera, and the character controller moves over a real floor. The started
 * and ended events open and close the time in which the stick has any effect, so a movement test
 * has to raise the start first.
 */
#include "duel/character_input_handler.h"

#include <gtest/gtest.h>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/media/camera.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using Engine::Vector2;
using Engine::Vector3;
using GameAssets::Scripts::CharacterInputHandler;

namespace {

// A character with a controller on a floor, facing -z, a main camera, and a 400 x 400 stick
// centred at (300, 300) (a reach of 200 pixels) that the test holds at a deflection.
class JoystickMovement : public TestSupport::RuntimeTest {
protected:
  JoystickMovement() {
    // The screen settings are shared by the whole process, so they are reset here and again in the
    // destructor to keep tests from affecting one another.
    Engine::Screen::Reset();
    canvas.AddComponent<Engine::Canvas>();
    Engine::RectTransform& rect = stickObject.AddComponent<Engine::RectTransform>();
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.anchoredPosition = {300, 300};
    rect.sizeDelta = {400, 400};
    Engine::SceneObject& floor = scene.CreateObject("Floor");
    // The floor is 1 high and centred at -0.5, which puts its top at y 0.
    floor.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
    floor.AddComponent<Engine::BoxCollider>().size = Vector3(200.0f, 1.0f, 200.0f);
    cameraObject.SetTag(Engine::Camera::MainCameraTag);
    cameraObject.AddComponent<Engine::Camera>();
    character.GetTransform().SetPosition(Vector3(0.0f, 1.02f, 0.0f));
    character.GetTransform().SetEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    // The character is inactive while its handler is wired up, so that activation finds the
    // controller, the stick and both events already set.
    character.SetActive(false);
    handler = &character.AddComponent<CharacterInputHandler>();
    handler->controller = &character.AddComponent<Engine::CharacterController>();
    handler->joystick = &stick;
    handler->onGameStart = &started;
    handler->onGameEnded = &ended;
    character.SetActive(true);
    Frames(2);
  }
  ~JoystickMovement() override { Engine::Screen::Reset(); }

  // Presses at the stick's centre and drags from there, so (0.3, 0.2) moves the finger to (360,
  // 340). The finger stays down, and the deflection lasts until a test lifts it.
  void Hold(Vector2 deflection) {
    input.QueueFingerDown({300, 300});
    input.QueueFingerMove(Vector2(300, 300) + deflection * 200.0f);
  }
  Vector3 Flat(Vector3 v) const { return {v.x, 0.0f, v.z}; }
  Vector3 Position() const { return character.GetTransform().Position(); }
  // Drops the height so that only the turn about the vertical axis counts; at the starting angle
  // of 180 degrees this is -z.
  Vector3 Facing() const { return Flat(character.GetTransform().Rotation() * Vector3(0.0f, 0.0f, 1.0f)); }

  Engine::Screen::Scope screen;
  Engine::Input& input = Engine::Input::Current();
  // The canvas, the stick object and the joystick depend on one another in this order, as each
  // initializer uses the member before it.
  Engine::SceneObject& canvas = scene.CreateObject("Canvas");
  Engine::SceneObject& stickObject = canvas.CreateChild("Stick");
  Engine::Joystick& stick = stickObject.AddComponent<Engine::Joystick>();
  Engine::SceneObject& cameraObject = scene.CreateObject("Camera");
  Engine::SceneObject& character = scene.CreateObject("Character");
  Corvane::GameEvent started{"started"};
  Corvane::GameEvent ended{"ended"};
  CharacterInputHandler* handler = nullptr;
};

TEST_F(JoystickMovement, MovesRelativeToTheCameraPastTheDeadZoneAndTurnsTowardsTheMove) {
  // Full deflection moves 2 units a second, and smaller ones in proportion: (0.3, 0.2) gives (0.6,
  // 0.4). The dead zone is judged by squared length, with its limit somewhere between the 0.08 and
  // 0.13 of the first two rows. The camera's tilt must not slow the movement; only its heading
  // counts, and straight down it has none.
  const struct {
    const char* name;
    Vector2 deflection;
    Vector3 cameraAngles;  // Euler degrees
    Vector3 velocity;      // expected along the ground, units a second; zero: neither moves nor turns
  } cases[] = {
      {"InsideTheDeadZone", {0.2f, 0.2f}, {30, 0, 0}, {0, 0, 0}},         // squared length 0.08
      {"PastTheDeadZone", {0.3f, 0.2f}, {30, 0, 0}, {0.6f, 0, 0.4f}},     // 0.13
      {"UpWithTheCameraAlongZTiltedDown", {0, 1}, {30, 0, 0}, {0, 0, 2}},
      {"RightWithTheCameraAlongZ", {1, 0}, {30, 0, 0}, {2, 0, 0}},
      {"UpWithTheCameraTurnedRight", {0, 1}, {20, 90, 0}, {2, 0, 0}},
      {"UpWithTheCameraLookingBack", {0, 0.5f}, {0, 180, 0}, {0, 0, -1}},
      {"TheCameraStraightDownGivesNoDirection", {0, 1}, {90, 0, 0}, {0, 0, 0}},
  };
  started.Raise();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cameraObject.GetTransform().SetEulerAngles(c.cameraAngles);
    // The facing is put back for each row but the position is not, which is why the distance is
    // measured from a point taken inside the loop.
    character.GetTransform().SetEulerAngles(Vector3(0.0f, 180.0f, 0.0f));
    const Vector3 facing = Facing();
    Hold(c.deflection);
    Frames(1);  // the stick takes the finger
    const Vector3 from = Position();
    Frames(30);
    const Vector3 moved = Flat(Position() - from);
    // Thirty frames are half a second, so the distance is half the expected velocity: 0.3 along x
    // for the second row.
    EXPECT_NEAR(moved.x, c.velocity.x * 0.5f, 1e-3f);
    EXPECT_NEAR(moved.z, c.velocity.z * 0.5f, 1e-3f);
    if (glm::length(c.velocity) == 0.0f) {
      EXPECT_NEAR(glm::length(Facing() - facing), 0.0f, 1e-4f) << "turned";
    } else {
      // 30 frames of 0.3 of the remaining turn leave almost none of it.
      EXPECT_NEAR(glm::dot(glm::normalize(Facing()), glm::normalize(c.velocity)), 1.0f, 1e-3f);
    }
    // Lifts the finger so that the next row's press is a new touch at the stick's centre.
    input.QueueFingerUp({300, 300});
    Frames(1);
  }
}

TEST_F(JoystickMovement, TurnsByTheFractionOfTheRemainingTurnEachFrame) {
  started.Raise();
  cameraObject.GetTransform().SetEulerAngles(Vector3(30.0f, 0.0f, 0.0f));
  Hold({1, 0});  // towards +x: a quarter turn from facing -z
  Frames(1);
  // Measuring after one frame and again after the next makes the check independent of when the
  // stick picks up the finger. Each frame takes 0.3 of what is left, so 90 degrees would become
  // 63.
  const float before = glm::degrees(std::acos(glm::dot(glm::normalize(Facing()), Vector3(1, 0, 0))));
  Frames(1);
  const float after = glm::degrees(std::acos(glm::dot(glm::normalize(Facing()), Vector3(1, 0, 0))));
  EXPECT_NEAR(after, before * 0.7f, 0.05f);
}

TEST_F(JoystickMovement, TheJoystickDoesNothingBeforeTheSessionStartsNorAfterItEnds) {
  cameraObject.GetTransform().SetEulerAngles(Vector3(30.0f, 0.0f, 0.0f));
  // The finger is held from before the start until after the end, so only the two events can
  // account for the changes in movement.
  Hold({0, 1});
  Frames(10);
  const Vector3 waiting = Position();
  EXPECT_NEAR(waiting.z, 0.0f, 1e-5f);
  started.Raise();
  Frames(10);
  EXPECT_GT(Position().z, 0.1f);
  ended.Raise();
  const Vector3 stopped = Position();
  started.Raise();  // a second start in the same life does not move it again
  Frames(10);
  EXPECT_EQ(Position(), stopped);
}

TEST_F(JoystickMovement, FallsFasterEachFrameInTheAirAndKeepsTheSpeedAfterLanding) {
  character.GetTransform().SetPosition(Vector3(0.0f, 30.0f, 0.0f));
  started.Raise();
  Frames(1);
  float y = Position().y;
  // The velocity grows by 1 a frame and reaches -10 after ten, but only a fifth of it goes into
  // the movement. In frame 10 the drop is therefore 0.2 * 10 / 60, about 0.033.
  for (int frame = 2; frame <= 10; ++frame) {
    Frames(1);
    EXPECT_NEAR(y - Position().y, 0.2f * static_cast<float>(frame) / 60.0f, 1e-4f) << frame;
    y = Position().y;
  }
  EXPECT_FLOAT_EQ(handler->VerticalVelocity(), -10.0f);
  // The fall from 30 takes roughly 130 frames at this rate, so the character has long been on the
  // floor when the velocity is read.
  Frames(600);
  const float landed = handler->VerticalVelocity();
  EXPECT_LT(Position().y, 1.1f);
  Frames(10);
  EXPECT_FLOAT_EQ(handler->VerticalVelocity(), landed);  // on the ground it is left as it was
}

}  // namespace
