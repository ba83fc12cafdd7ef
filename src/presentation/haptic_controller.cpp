/*
 * Passes haptic requests to the device service, gated by a persisted integer. The gate is not
 * cached: IsActive reads the save store, and EnableHaptic and DisableHaptic write the same key, so
 * a change needs no further notice to take effect.
 */
#include "presentation/haptic_controller.h"

#include "platform/assets/type_builder.h"
#include "platform/store/save_store.h"

namespace GameAssets::Scripts {

void HapticController::OnEnable() {
  _instance = this;
  Engine::Haptics::Initialize();
}

// The default given here has to equal the "on" value, or a save without the key would start with
// vibration off.
bool HapticController::IsActive() const { return Engine::SaveStore::Current().GetInt(vibrationKey, 0) == 0; }

void HapticController::Haptic(Engine::HapticKind types) {
  // No plain-vibration fallback and no controller rumble: the device's haptic engine or nothing.
  if (IsActive()) Engine::Haptics::Play(types, Engine::HapticOptions{});
}

// Goes through Haptic rather than straight to the service, so the switch applies here too.
void HapticController::SuccessHaptic() { Haptic(Engine::HapticKind::Success); }

void HapticController::EnableHaptic() { Engine::SaveStore::Current().SetInt(vibrationKey, 0); }

void HapticController::DisableHaptic() { Engine::SaveStore::Current().SetInt(vibrationKey, 1); }

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<HapticController>("HapticController")
      .Summary(
          "The haptics entry point: Haptic asks the haptics service for a kind unless \"vibrate-enabled\" is "
          "switched off (0 on, anything else off, absent on), read on every request.")
      .Operation("Haptic", &HapticController::Haptic)
      .Operation("SuccessHaptic", &HapticController::SuccessHaptic)
      .Operation("EnableHaptic", &HapticController::EnableHaptic)
      .Operation("DisableHaptic", &HapticController::DisableHaptic);
});

}  // namespace
}  // namespace GameAssets::Scripts
