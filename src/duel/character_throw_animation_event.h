#pragma once

#include "duel/ai_card_thrower.h"
#include "duel/card_thrower.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

// Carries a throw animation's release frame back to the thrower: the event on the frame calls
// RaiseThrowEvent on the player's model and AIRaiseThrowEvent on the opponent's. Sits on the
// animator's own object, where animation events are delivered.
class CharacterThrowAnimationEvent final : public Engine::Component {
public:
  static inline const char* const PlayerRelease = "RaiseThrowEvent";
  static inline const char* const AIRelease = "AIRaiseThrowEvent";

  // Only the field that matches the model's event needs to be set.
  Engine::Ref<CardThrower> cardThrower;
  Engine::Ref<AICardThrower> aiCardThrower;

  void RaiseThrowEvent();
  void AIRaiseThrowEvent();
};
