#pragma once

#include <cstdint>
#include <vector>

#include "duel/card.h"
#include "duel/card_spawner.h"
#include "duel/character.h"
#include "duel/character_animation_handler.h"
#include "duel/game_configs.h"
#include "levels/game_level.h"
#include "duel/object_slicer_sample.h"
#include "levels/game_level_system.h"
#include "platform/assets/authoring_only.h"
#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "signals/game_event_base.h"

// The opponent's side of the duel, driven by timers on game time. When the session starts it
// collects the level's target parts and, after a random delay, cycles until the session ends:
// choose a part, wait the level's interval, play the throw animation; at its release frame
// (StartThrow, through CharacterThrowAnimationEvent) throw the card straight at a point scattered
// around the part; 1 second plus a random pause later take a new card and go round again. A part
// that moves (a swaying board) is led: the aim goes where the part will be when the card gets
// there, from the part's velocity over the last frame.
class AICardThrower final : public Engine::Component {
public:
  // The first-throw delay and the pause between cycles, both ends included.
  static constexpr float MinRandomDelay = 0.1f;
  static constexpr float MaxRandomDelay = 3.1f;
  static constexpr double NextCardSeconds = 1.0;

  // Not read: the opponent's throws are all direct.
  Engine::AuthoringOnly<Engine::Ref<GameAssets::Scripts::GameConfigs>> gameConfigs;
  Engine::Ref<Engine::Transform> hand;
  Engine::Ref<CardSpawner> cardSpawner;
  // Wired to the session's started and ended channels.
  Engine::Ref<Corvane::GameEvent> onGameStart;
  Engine::Ref<Corvane::GameEvent> onGameEnded;
  Engine::Ref<CharacterAnimationHandler> animationHandler;
  Engine::Ref<GameAssets::Scripts::Level::GameLevelSystem> gameLevelSystem;
  Engine::Ref<Character> character;

  // Set-up: the level's tuning, the first card, and the subscriptions to the session's channels.
  void Start() override;
  // Follows the chosen part, for its velocity.
  void Update() override;
  // Ends the cycle for good.
  void OnDisable() override;
  void OnDestroy() override;

  void SpawnCard();
  // Chooses a target and schedules the throw animation after the level's interval.
  void SaveThrowValues();
  void SetRandomTarget();
  // The release frame: throws the card in the hand at a scattered point around the target.
  void StartThrow();

  // The delay from a session start to the first SaveThrowValues, drawn once at set-up.
  double FirstThrowDelay() const { return firstThrowDelay; }
  const std::vector<Engine::Ref<ObjectSlicerSample>>& CutableObjects() const { return cutableObjects; }
  Card* CurrentCard() const { return currentCard.Get(); }
  Engine::Transform* Target() const { return target.Get(); }
  GameAssets::Scripts::Level::GameLevel* CurrentLevel() const { return currentLevel.Get(); }
  // The chosen part's velocity over the last frame; zero until it has been seen for two frames.
  const Engine::Vector3& TargetVelocity() const { return targetVelocity; }
  bool IsSilent() const { return disposable.IsDisposed(); }

private:
  static void FirstThrowDue(Engine::Object& owner, std::uint32_t);
  static void ThrowDue(Engine::Object& owner, std::uint32_t);
  // The random pause before the next card, its float's bits in `pause`.
  static void PauseDue(Engine::Object& owner, std::uint32_t pause);
  static void NextCycleDue(Engine::Object& owner, std::uint32_t);

  // Only the session's start subscription; disposed, it also marks the cycle as stopped for good.
  Engine::CompositeDisposable disposable;
  std::vector<Engine::Ref<ObjectSlicerSample>> cutableObjects;
  Engine::Ref<Card> currentCard;
  Engine::Ref<Engine::Transform> target;
  Engine::Ref<GameAssets::Scripts::Level::GameLevel> currentLevel;
  double firstThrowDelay = 0.0;
  Engine::Vector3 targetLastPosition{0.0f};
  Engine::Vector3 targetVelocity{0.0f};
  bool targetSeen = false;
};
