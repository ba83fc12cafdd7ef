#pragma once

#include <vector>

#include "duel/character.h"
#include "duel/game_configs.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/slicing/knife.h"
#include "signals/game_event_base.h"

// The duel's projectile: rides in a character's hand, is thrown by a force or straight at a point,
// and sticks in the first base part it enters, which scores for its owner. An ordinary part in the
// way (a crate, a bottle) splashes and cuts itself with the card's knife, and the card glances off
// it and drops: a stack before the board shields it until it is cut away. A part authored to let
// cards through is cut and flown past. Solid scenery (walls, floor, pillars) stops a card the same
// way, without a splash. A stopped card scores no more.
//
// Trace: card.hit {owner, part, base} for every "Cutable" part the card enters.
class Card final : public Engine::Component {
public:
  // The world rotation of a card leaving the hand: a roll of -20 degrees about z.
  static inline const Engine::Vector3 ThrowAngles{0.0f, 0.0f, 340.0f};
  // A direct throw covers its displacement in 1 / ThrowVelocityFactor seconds (without gravity).
  static constexpr float ThrowVelocityFactor = 2.0f;
  // The stuck card's wobble: added local rotation, seconds.
  static inline const Engine::Vector3 WobbleAngles{10.0f, 0.0f, 0.0f};
  static constexpr float WobbleSeconds = 0.8f;
  // What is left of a stopped card's speed as it glances back off the face it hit.
  static constexpr float GlanceSpeed = 0.2f;

  // Authored. The template starts kinematic, colliders on and trail on; spawning restores none
  // of that.
  Engine::Ref<Engine::Rigidbody> rigidbody;
  Engine::Ref<GameAssets::Scripts::GameConfigs> gameConfigs;
  // Alternative looks; exactly one is shown after each spawn.
  std::vector<Engine::Ref<Engine::SceneObject>> cardModels;
  Engine::Ref<Engine::Knife> knife;
  // Raised when the player throws the decisive direct throw, at the throw.
  Engine::Ref<Corvane::GameEvent> onCardSuccess;
  Engine::Ref<Engine::SceneObject> trailRoot;
  // All switched off when the card sticks.
  std::vector<Engine::Ref<Engine::Collider>> colliders;

  Character* Owner() const { return owner.Get(); }
  Engine::Knife* Knife() const { return knife.Get(); }
  Engine::Rigidbody* Rigidbody() const { return rigidbody.Get(); }

  // Puts the card at the origin of `parent` (the hand) for `cardOwner`, with one look drawn at
  // random; the player's card becomes the camera's follow target.
  void OnSpawned(Engine::Transform& parent, Character& cardOwner);
  // A world force in the continuous mode, applied once, plus the spin.
  void Throw(const Engine::Vector3& forceVector);
  // Velocity = direction × 2 plus the spin; from the player's last line it raises onCardSuccess.
  void ThrowWithVelocity(const Engine::Vector3& direction);

  void OnTriggerEnter(Engine::Collider& other) override;
  // A stopped card's colliders go off here, a step after the hit, so the part it hit still gets
  // that step's contact and cuts itself.
  void FixedUpdate() override;

  // Whether something in the way stopped the card since its last throw.
  bool IsStopped() const { return stopped; }
  // Back as thrown from the hand: not stopped, gravity as it was before the stop.
  void ClearStop();

private:
  void Launch();
  bool IsOpponents() const;
  // Glances the card back off the face with `normal` (zero when unknown: straight back) and lets
  // it drop; it cuts and scores no more.
  void Stop(const Engine::Vector3& normal);

  Engine::Ref<Character> owner;
  bool stopped = false;
  bool gravityBeforeStop = false;
};
