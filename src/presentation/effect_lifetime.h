#pragma once

#include <cstdint>

#include "platform/core/component.h"

// Deactivates its object once an effect has played, `duration` seconds of game time after each
// enabling, which hands a pooled effect back to its pool. A use ended early by someone else
// cancels its wait, so the next use gets its whole time.
class EffectLifetime final : public Engine::Component {
public:
  // Seconds of game time an effect plays.
  float duration = 1.0f;

  void OnEnable() override;
  void OnDisable() override;

private:
  static void EndUse(Engine::Object& owner, std::uint32_t use);

  // Counts enablings and disablings, so only the wait of the current use ends it.
  std::uint32_t _use = 0;
};
