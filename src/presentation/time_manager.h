#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "signals/game_event_base.h"

// Slows the whole game clock for the decisive card-success throw and restores it when the game
// ends or the camera's success shot is over. The physics step follows the scale, so physics keeps
// stepping every 0.02 seconds of real time.
class TimeManager final : public Engine::Component {
public:
  static constexpr float NormalTimeScale = 1.0f;
  static constexpr float SlowMotionTimeScale = 0.3f;
  // Seconds of real time per physics step, at any scale.
  static constexpr float RealPhysicsStep = 0.02f;

  // The most recently enabled manager; never cleared, empty once it is destroyed.
  static inline Engine::Ref<TimeManager> Instance;

  Engine::Ref<Corvane::GameEventBase<>> onCardSuccess;
  Engine::Ref<Corvane::GameEventBase<>> onGameEnded;

  // Forces normal speed, then publishes the manager and subscribes to both channels for the life
  // of its object (a disable keeps them; enabling again adds more, which change nothing more).
  void OnEnable() override;

  // Normal speed: scale 1 and a physics step of 0.02.
  void UnDoSlowMotion();

private:
  // Slow motion: scale 0.3 and a physics step of 0.006, again if already there.
  void DoSlowMotion();
  void ApplyTimeScale(float scale);
};
