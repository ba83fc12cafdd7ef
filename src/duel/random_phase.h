#pragma once

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

// Starts a looping animator (a swaying board's rail) at a random point of its loop, drawn from the
// run's random numbers as the level starts: the same seed gives the same phase, and a player who
// throws on a steady beat does not meet the board's turns the same way in every duel.
class RandomPhase final : public Engine::Component {
public:
  // Authored: the animator to move on, and the length of its loop in seconds; the start is drawn
  // from 0 to loopSeconds.
  Engine::Ref<Engine::Animator> animator;
  float loopSeconds = 0.0f;

  void Start() override;

  // The seconds the animator was moved on by at the start.
  double Offset() const { return offset; }

private:
  double offset = 0.0;
};
