#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"
#include "presentation/haptic_controller.h"
#include "presentation/play_sound.h"

namespace GameAssets::Scripts {

// A button's caption that shows one of the persisted switches and flips it when pressed: the
// caption reads onText or offText from the switch's stored state each time it is enabled, and
// after each Toggle. The button's onClick calls Toggle.
class SettingSwitch : public Engine::Component {
public:
  Engine::Ref<Engine::TextLabel> caption;
  std::string onText;
  std::string offText;

  void OnEnable() override { Show(); }

  // Switches the setting off when it is on and on when it is off, then shows the new state.
  void Toggle();

protected:
  virtual bool IsOn() const = 0;
  virtual void TurnOn() = 0;
  virtual void TurnOff() = 0;

private:
  void Show();
};

// The sound switch, through PlaySound ("sound-enabled"); flipping it also mutes that source.
class SoundSwitch final : public SettingSwitch {
public:
  Engine::Ref<BraskFramework::Game::Sound::PlaySound> sound;

protected:
  bool IsOn() const override;
  void TurnOn() override;
  void TurnOff() override;
};

// The vibration switch, through HapticController ("vibrate-enabled").
class VibrationSwitch final : public SettingSwitch {
public:
  Engine::Ref<HapticController> haptics;

protected:
  bool IsOn() const override;
  void TurnOn() override;
  void TurnOff() override;
};

}  // namespace GameAssets::Scripts
