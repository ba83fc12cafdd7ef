#pragma once

#include <cstdint>

#include "duel/card.h"
#include "duel/card_spawner.h"
#include "duel/character.h"
#include "duel/character_animation_handler.h"
#include "duel/game_configs.h"
#include "duel/knife_sliceable_async.h"
#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/media/camera.h"
#include "presentation/camera_controller.h"
#include "signals/game_event_base.h"

// The player's side of the duel: a finger-down and finger-up pair is a swipe that fixes the next
// throw and starts the character's throw animation; the card leaves the hand at the animation's
// release frame (StartThrow, through CharacterThrowAnimationEvent). A swipe close enough to the
// screen vector towards the target's base part is a direct throw at it, any other a force scaled
// from the swipe. A new card comes into the hand 1 second of game time after each release that
// threw one; a release with an empty hand (a quick second swipe) throws nothing.
//
// The aim is measured in the view the player aims in: the follow camera at rest behind the card in
// the hand, not wherever the main camera is while it follows a card in flight.
class CardThrower final : public Engine::Component {
public:
  // Swipes that differ from the thrower-to-target screen vector by less than this many pixels of
  // the reference screen (length and direction together) become direct throws; on another screen
  // the threshold scales with its height.
  static constexpr float AimAssistThreshold = 500.0f;
  static constexpr float ReferenceScreenHeight = 1920.0f;
  static constexpr double RespawnSeconds = 1.0;
  // The two sides' cards; the thrower makes them pass through each other.
  static constexpr int PlayerCardLayer = 6;
  static constexpr int AICardLayer = 7;

  Engine::Ref<GameAssets::Scripts::GameConfigs> gameConfigs;
  Engine::Ref<Engine::Transform> hand;
  Engine::Ref<CardSpawner> cardSpawner;
  Engine::Ref<CharacterAnimationHandler> animationHandler;
  Engine::Ref<Character> character;
  // Wired to the level loader's next-level-loaded channel.
  Engine::Ref<Corvane::GameEvent> onLevelLoaded;
  // The camera rig the player aims through: its follow camera at rest behind the hand is the view.
  // Without one the main camera as it is is the view.
  Engine::Ref<CameraController> aimView;

  // Set-up: the main camera, the target looked up on every level load, the layers' collisions,
  // the finger handlers and the first card.
  void Start() override;
  // Removes both finger handlers for good: enabling again does not bring them back.
  void OnDisable() override;
  void OnDestroy() override;

  void OnFingerDown(const Engine::FingerEvent& finger);
  // Ignored while the character walks, while paused, and before a level has given a target.
  void OnFingerUp(const Engine::FingerEvent& finger);
  void SetThrowDirection(const Engine::FingerEvent& finger);
  // The release frame: throws the card in the hand and schedules the next one.
  void StartThrow();
  void SpawnCard();

  // Whether the swipe's reversed vector is close enough to the thrower-to-target one, on a screen
  // `screenHeight` pixels tall.
  static bool IsDirectThrow(const Engine::Vector2& targetDirection, const Engine::Vector2& direction,
                            float screenHeight = ReferenceScreenHeight);
  // Where a world point lands on the screen in the rest view.
  Engine::Vector2 AimScreenPoint(const Engine::Vector3& world) const;

  Card* CurrentCard() const { return currentCard.Get(); }
  KnifeSliceableAsync* Target() const { return target.Get(); }
  const Engine::Vector2& StartPos() const { return startPos; }
  const Engine::Vector2& EndPos() const { return endPos; }
  const Engine::Vector2& Direction() const { return direction; }
  const Engine::Vector2& TargetDirection() const { return targetDirection; }
  const Engine::Vector3& ForceVector() const { return forceVector; }

private:
  void FindTarget();

  Engine::Ref<Card> currentCard;
  // Screen pixels, origin bottom-left, y up.
  Engine::Vector2 startPos{0.0f};
  // Fingers that went down on an on-screen stick or a button, or while paused: they steer or
  // press, so their release throws nothing.
  std::uint32_t stickFingers = 0;
  Engine::Vector2 endPos{0.0f};
  // startPos - endPos, or targetDirection when the aim assist applies.
  Engine::Vector2 direction{0.0f};
  Engine::Vector2 targetDirection{0.0f};
  Engine::Vector3 forceVector{0.0f};
  // Whether the last swipe was aimed, decided on the screen it was made on; before any swipe the
  // two vectors are both zero, which counts as aimed.
  bool directThrow = true;
  Engine::Ref<KnifeSliceableAsync> target;
  Engine::Ref<Engine::Camera> camera;
  Engine::Disposable fingerDown;
  Engine::Disposable fingerUp;
};
