#pragma once

#include <string>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

// The two animation parameters the game drives on a character: the "Throw" trigger and the
// "isWalking" bool.
class CharacterAnimationHandler final : public Engine::Component {
public:
  static inline const std::string ThrowTrigger = "Throw";
  static inline const std::string WalkingBool = "isWalking";

  Engine::Ref<Engine::Animator> animator;

  void PlayThrowAnimation();
  void WalkAnimation(bool isWalking);
};
