/*
 * Turns a swipe into a throw in two stages. OnFingerDown stores the start, and OnFingerUp has
 * SetThrowDirection work out the direction and force before it starts the animation. StartThrow
 * runs later, at the release frame, and uses those stored values, so another swipe accepted in
 * between replaces them. It then books the next card. FindTarget keeps the base part that both
 * stages aim at up to date.
 */
#include "duel/card_thrower.h"

#include <glm/geometric.hpp>

#include "duel/card_throw_trace.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/input/joystick.h"
#include "platform/physics/physics.h"
#include "platform/rx/rx.h"
#include "platform/rx/scheduler.h"
#include "platform/ui/rect_transform.h"

void CardThrower::Start() {
  camera = Engine::Camera::Main();
  // What is bound to the object checks that this component is still there: it may go on its own.
  const Engine::Ref<CardThrower> self(this);
  if (Corvane::GameEvent* channel = onLevelLoaded.Get()) {
    channel
        ->Subscribe([self](const Engine::Rx::Unit&) {
          if (CardThrower* thrower = self.Get()) thrower->FindTarget();
        })
        .AddTo(GetSceneObject());
  }
  // A thrower switched on only after a level came in has missed that raise: it looks once now.
  FindTarget();
  Engine::Physics::IgnoreLayerCollision(PlayerCardLayer, AICardLayer);
  Engine::Input& input = Engine::Input::Current();
  // These handlers capture a bare this, so OnDisable and OnDestroy must both drop them.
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
  fingerDown.Dispose();
  fingerUp.Dispose();
}

void CardThrower::FindTarget() {
  // Cleared first, so a level without a base part leaves no target and OnFingerUp ignores swipes.
  // Otherwise the first base part found is taken.
  target = nullptr;
  for (KnifeSliceableAsync* part : Engine::FindObjectsOfType<KnifeSliceableAsync>()) {
    if (part->isBaseObject) {
      target = part;
      return;
    }
  }
}

void CardThrower::SpawnCard() { currentCard = SpawnCardInHand(cardSpawner.Get(), hand.Get(), character.Get()); }

void CardThrower::OnFingerDown(const Engine::FingerEvent& finger) {
  // Walked in place rather than gathered, so a touch allocates nothing.
  bool onStick = false;
  Engine::ForEachObjectOfType<Engine::Joystick>([&](const Engine::Joystick& stick) {
    // The walk goes on after a match; this keeps a later stick from overwriting it.
    if (onStick) return;
    const Engine::RectTransform* rect = stick.GetSceneObject().GetComponent<Engine::RectTransform>();
    // A stick that is switched off does not claim the touch, even inside its rectangle.
    onStick = stick.IsActiveAndEnabled() && rect && rect->ScreenRect().Contains(finger.position);
  });
  if (onStick) {
    // One bit for each finger: finger 3 sets 1 << 3 = 8. The range test is needed because shifting
    // a 32-bit value by a negative count or by 32 and more is undefined. Returning before startPos
    // is set keeps a steering finger from moving the start of another finger's swipe.
    if (finger.finger >= 0 && finger.finger < 32) stickFingers |= 1u << finger.finger;
    return;
  }
  startPos = finger.position;
}

void CardThrower::OnFingerUp(const Engine::FingerEvent& finger) {
  if (finger.finger >= 0 && finger.finger < 32 && (stickFingers & (1u << finger.finger))) {
    // The mark lasts for one touch; cleared, the same finger can throw with its next one.
    stickFingers &= ~(1u << finger.finger);
    return;
  }
  const Character* owner = character.Get();
  if (owner && owner->IsWalking()) return;
  // Before a level has loaded there is nothing to aim at: the swipe throws nothing and the
  // last swipe's values stay.
  if (!target || !camera) return;
  // Fixed before the animation starts, because its release frame reads these values.
  SetThrowDirection(finger);
  if (CharacterAnimationHandler* handler = animationHandler.Get()) handler->PlayThrowAnimation();
}

bool CardThrower::IsDirectThrow(const Engine::Vector2& targetDirection, const Engine::Vector2& direction) {
  // Compares whole vectors, so length matters as much as angle. Against a target direction of (0,
  // -600), a swipe direction of (0, -250) is 350 away and direct; (300, -100) is about 583 away
  // and is not. Exactly 500 does not count.
  return glm::distance(targetDirection, direction) < AimAssistThreshold;
}

void CardThrower::SetThrowDirection(const Engine::FingerEvent& finger) {
  endPos = finger.position;
  // Start minus end matches thrower minus target below, so the two can be compared. A swipe from
  // (400, 200) to (500, 800) gives (-100, -600).
  direction = startPos - endPos;
  const Engine::Camera* view = camera.Get();
  const KnifeSliceableAsync* aim = target.Get();
  // Without a camera or a target, targetDirection keeps its last value.
  if (view && aim) {
    const Engine::Vector3 thrower = view->WorldToScreenPoint(GetTransform().Position());
    const Engine::Vector3 targetPoint = view->WorldToScreenPoint(aim->GetTransform().Position());
    targetDirection = Engine::Vector2(thrower.x, thrower.y) - Engine::Vector2(targetPoint.x, targetPoint.y);
  }
  // Once snapped, the two vectors are equal, so the same test in StartThrow sees a distance of 0
  // and again chooses the direct throw.
  if (IsDirectThrow(targetDirection, direction)) direction = targetDirection;
  const GameAssets::Scripts::GameConfigs* configs = gameConfigs.Get();
  if (!configs) return;
  // The minus signs undo the reversal: (-100, -600) pushes 100 times the x factor to the right and
  // 600 times the y factor up. The forward push is fixed and does not depend on the swipe's
  // length.
  forceVector = Engine::Vector3(-direction.x * configs->ThrowForceInX(), -direction.y * configs->ThrowForceInY(),
                                configs->ThrowForceInZ());
}

// The next card is booked even when the hand was empty, so a failed spawn is tried again after the
// next release.
void CardThrower::StartThrow() {
  if (Card* card = currentCard.Get()) {
    const KnifeSliceableAsync* aim = target.Get();
    // A target gone since the swipe leaves only the swipe's force to throw with.
    if (aim && IsDirectThrow(targetDirection, direction)) {
      // Aims at where the target is now, not where it was at the swipe; only the choice of a
      // direct throw comes from the swipe.
      card->ThrowWithVelocity(aim->GetTransform().Position() - GetTransform().Position());
      TraceDirectThrow(*card);
    } else {
      card->Throw(forceVector);
      TraceForceThrow(*card, forceVector);
    }
    // Detached after the throw, so the card no longer follows the hand.
    card->GetTransform().SetParent(nullptr, true);
  }
  // A scheduled call, which goes with this thrower, rather than a timer subscription: a throw
  // allocates nothing for it.
  Engine::Rx::Scheduler::Current().Schedule(
      RespawnSeconds, *this, [](Engine::Object& owner, std::uint32_t) { static_cast<CardThrower&>(owner).SpawnCard(); },
      0);
}

namespace {

// Unlike the opponent's thrower, this one marks gameConfigs as Required, because the force of a
// swipe is scaled from it.
const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CardThrower>("CardThrower")
      .Summary(
          "The player's thrower: a swipe fixes the throw and plays the throw animation; its release frame throws "
          "the card, straight at the level's base part when the swipe is within 500 pixels of the screen vector "
          "to it, else with a force scaled from the swipe. A new card comes 1 second after each release. "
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
      .Operation("StartThrow", &CardThrower::StartThrow)
      .Operation("SpawnCard", &CardThrower::SpawnCard);
});

}  // namespace
