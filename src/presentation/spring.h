#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/rigidbody.h"
#include "platform/tween/tween.h"

// Bounces a platform's body up and down forever through kinematic moves: a quick rise, a slow
// fall, and the rise again from where it first started, so every cycle ends at the same lowest
// point. Every enabling starts a further cycle of its own; nothing stops one.
class Spring final : public Engine::Component {
public:
  static constexpr float Height = 1.5f;
  static constexpr float RiseSeconds = 0.25f;
  static constexpr float FallSeconds = 1.0f;

  // Expected to be kinematic, since it is moved by kinematic moves.
  Engine::Ref<Engine::Rigidbody> platform;

  void OnEnable() override;

  // The rise of the cycle started last, kept after it completes so that it can be restarted.
  const Engine::Tween& UpTween() const { return upTween; }

private:
  Engine::Tween upTween;
};
