#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/media/haptics.h"

namespace GameAssets::Scripts {

// The one haptics entry point: every request goes to the haptics service unless vibration is
// switched off ("vibrate-enabled": 0 on, anything else off, absent on). The switch is read on
// every request, so a flip counts for the very next one.
class HapticController final : public Engine::Component {
public:
  static constexpr const char* vibrationKey = "vibrate-enabled";

  // The most recently enabled controller; never cleared, empty once it is destroyed.
  static const Engine::Ref<HapticController>& Instance() { return _instance; }

  // Publishes the controller, then initialises the haptics service.
  void OnEnable() override;

  bool IsActive() const;
  void Haptic(Engine::HapticKind types);
  void SuccessHaptic();
  void EnableHaptic();
  void DisableHaptic();

private:
  static inline Engine::Ref<HapticController> _instance;
};

}  // namespace GameAssets::Scripts
