#include "duel/card_thrower.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "duel/card_throw_trace.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/input/joystick.h"
#include "platform/physics/physics.h"
#include "platform/rx/rx.h"
#include "platform/rx/scheduler.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "presentation/pause_panel.h"

void CardThrower::Start() {
  camera = Engine::Camera::Main();
  // A callback on this component rather than a stream subscription: it is skipped once the
  // component has gone, and registering it again each round allocates nothing.
  if (Corvane::GameEvent* channel = onLevelLoaded.Get()) {
    channel->AddListener(Engine::Callback<>(*this, &CardThrower::FindTarget));
  }
  // A thrower switched on only after a level came in has missed that raise: it looks once now.
  FindTarget();
  Engine::Physics::IgnoreLayerCollision(PlayerCardLayer, AICardLayer);
  Engine::Input& input = Engine::Input::Current();
  fingerDown = input.fingerDown.Subscribe([this](const Engine::FingerEvent& finger) { OnFingerDown(finger); });
  fingerUp = input.fingerUp.Subscribe([this](const Engine::FingerEvent& finger) { OnFingerUp(finger); });
  SpawnCard();
}

void CardThrower::OnDisable() {
  // Once the handlers are gone no release can clear these bits, so they are cleared here.
  stickFingers = 0;
  fingerDown.Dispose();
  fingerUp.Dispose();
}

void CardThrower::OnDestroy() {
  if (Corvane::GameEvent* channel = onLevelLoaded.Get()) {
    channel->RemoveListener(Engine::Callback<>(*this, &CardThrower::FindTarget));
  }
  fingerDown.Dispose();
  fingerUp.Dispose();
}

void CardThrower::FindTarget() {
  // Visited in place, the first base part found: a round start allocates nothing.
  KnifeSliceableAsync* found = nullptr;
  Engine::ForEachObjectOfType<KnifeSliceableAsync>([&found](KnifeSliceableAsync& part) {
    if (!found && part.isBaseObject) found = &part;
  });
  target = found;
}

void CardThrower::SpawnCard() { currentCard = SpawnCardInHand(cardSpawner.Get(), hand.Get(), character.Get()); }

namespace {

// Whether a component's interface rectangle, switched on, holds the point.
template <class T>
bool Under(const T& element, const Engine::Vector2& position) {
  const Engine::RectTransform* rect = element.GetSceneObject().template GetComponent<Engine::RectTransform>();
  return element.IsActiveAndEnabled() && rect && rect->ScreenRect().Contains(position);
}

}  // namespace

void CardThrower::OnFingerDown(const Engine::FingerEvent& finger) {
  // Walked in place rather than gathered, so a touch allocates nothing. A finger on a stick steers
  // and one on a button presses it (the pause button, the pause panel's): neither throws.
  bool onStick = PausePanel::IsPaused();
  Engine::ForEachObjectOfType<Engine::Joystick>([&](const Engine::Joystick& stick) {
    if (!onStick) onStick = Under(stick, finger.position);
  });
  Engine::ForEachObjectOfType<Engine::Button>([&](const Engine::Button& button) {
    if (!onStick) onStick = Under(button, finger.position);
  });
  if (onStick) {
    if (finger.finger >= 0 && finger.finger < 32) stickFingers |= 1u << finger.finger;
    return;
  }
  startPos = finger.position;
}

void CardThrower::OnFingerUp(const Engine::FingerEvent& finger) {
  if (finger.finger >= 0 && finger.finger < 32 && (stickFingers & (1u << finger.finger))) {
    stickFingers &= ~(1u << finger.finger);
    return;
  }
  const Character* owner = character.Get();
  if (owner && owner->IsWalking()) return;
  if (PausePanel::IsPaused()) return;
  // Before a level has loaded there is nothing to aim at: the swipe throws nothing and the
  // last swipe's values stay.
  if (!target || !camera) return;
  SetThrowDirection(finger);
  if (CharacterAnimationHandler* handler = animationHandler.Get()) handler->PlayThrowAnimation();
}

bool CardThrower::IsDirectThrow(const Engine::Vector2& targetDirection, const Engine::Vector2& direction,
                                float screenHeight) {
  return glm::distance(targetDirection, direction) < AimAssistThreshold * (screenHeight / ReferenceScreenHeight);
}

Engine::Vector2 CardThrower::AimScreenPoint(const Engine::Vector3& world) const {
  const Engine::Camera* view = camera.Get();
  if (!view) return Engine::Vector2(0.0f);
  CameraController* rig = aimView.Get();
  const Engine::Transform* holder = hand.Get();
  Engine::Vector3 position{0.0f};
  Engine::Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
  if (!rig || !holder || !rig->RestPose(*holder, position, rotation)) {
    const Engine::Vector3 point = view->WorldToScreenPoint(world);
    return {point.x, point.y};
  }
  // The main camera's projection from the pose the follow camera settles at behind the hand.
  const Engine::Vector3 local = glm::inverse(rotation) * (world - position);
  const float halfHeight = std::tan(glm::radians(view->fieldOfView) * 0.5f);
  const Engine::Vector2 half(halfHeight * view->Aspect(), halfHeight);
  const Engine::Vector2 screen = Engine::Screen::Size();
  const Engine::Vector2 ndc =
      local.z == 0.0f ? Engine::Vector2(0.0f) : Engine::Vector2(local.x / (local.z * half.x), local.y / (local.z * half.y));
  return {(ndc.x + 1.0f) * 0.5f * screen.x, (ndc.y + 1.0f) * 0.5f * screen.y};
}

void CardThrower::SetThrowDirection(const Engine::FingerEvent& finger) {
  endPos = finger.position;
  direction = startPos - endPos;
  const KnifeSliceableAsync* aim = target.Get();
  if (camera && aim) {
    targetDirection = AimScreenPoint(GetTransform().Position()) - AimScreenPoint(aim->GetTransform().Position());
  }
  directThrow = IsDirectThrow(targetDirection, direction, static_cast<float>(Engine::Screen::Height()));
  if (directThrow) direction = targetDirection;
  const GameAssets::Scripts::GameConfigs* configs = gameConfigs.Get();
  if (!configs) return;
  forceVector = Engine::Vector3(-direction.x * configs->ThrowForceInX(), -direction.y * configs->ThrowForceInY(),
                                configs->ThrowForceInZ());
}

void CardThrower::StartThrow() {
  Card* card = currentCard.Get();
  // The card in the hand leaves it here: a second release before the next card comes throws
  // nothing, rather than tearing the last card out of wherever it went.
  currentCard = nullptr;
  if (!card) return;
  const KnifeSliceableAsync* aim = target.Get();
  // A target gone since the swipe leaves only the swipe's force to throw with.
  if (aim && directThrow) {
    card->ThrowWithVelocity(aim->GetTransform().Position() - GetTransform().Position());
    TraceDirectThrow(*card);
  } else {
    card->Throw(forceVector);
    TraceForceThrow(*card, forceVector);
  }
  card->GetTransform().SetParent(nullptr, true);
  // A scheduled call, which goes with this thrower, rather than a timer subscription: a throw
  // allocates nothing for it.
  Engine::Rx::Scheduler::Current().Schedule(
      RespawnSeconds, *this, [](Engine::Object& owner, std::uint32_t) { static_cast<CardThrower&>(owner).SpawnCard(); },
      0);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CardThrower>("CardThrower")
      .Summary(
          "The player's thrower: a swipe fixes the throw and plays the throw animation; its release frame throws "
          "the card in the hand (if there is one), straight at the level's base part when the swipe is within 500 "
          "pixels of a 1920-pixel-tall screen (scaled to the screen's height) of the screen vector to it in the "
          "rest view of aimView, else with a force scaled from the swipe. A new card comes 1 second after each "
          "release that threw one. "
          "Switches off collisions between layers 6 and 7 (the two sides' cards).")
      .Field("gameConfigs", &CardThrower::gameConfigs)
      .Required()
      .Field("hand", &CardThrower::hand)
      .Required()
      .Field("cardSpawner", &CardThrower::cardSpawner)
      .Required()
      .Field("animationHandler", &CardThrower::animationHandler)
      .Required()
      .Field("character", &CardThrower::character)
      .Required()
      .Field("onLevelLoaded", &CardThrower::onLevelLoaded)
      .Required()
      .Field("aimView", &CardThrower::aimView)
      .Operation("StartThrow", &CardThrower::StartThrow)
      .Operation("SpawnCard", &CardThrower::SpawnCard);
});

}  // namespace
