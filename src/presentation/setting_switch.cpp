/*
 * Shows a persisted on/off setting as a caption and flips it, with the setting itself reached
 * through three virtual calls. Toggle asks IsOn and calls TurnOff or TurnOn; Show then asks IsOn
 * again, so the caption tells what the setting now reads, not what was requested. The two
 * subclasses forward to PlaySound and HapticController and keep no copy of the state.
 */
#include "presentation/setting_switch.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/trace/trace.h"

namespace GameAssets::Scripts {

void SettingSwitch::Toggle() {
  if (IsOn()) {
    TurnOff();
  } else {
    TurnOn();
  }
  Show();
}

void SettingSwitch::Show() {
  const bool on = IsOn();
  const std::string& text = on ? onText : offText;
  if (Engine::TextLabel* label = caption.Get()) label->SetText(text);
  // Written with or without a label, carrying the text chosen for it.
  Engine::Trace::Write("switch.show", {{"object", GetSceneObject().Name()}, {"on", on}, {"caption", text}});
}

bool SoundSwitch::IsOn() const {
  const auto* source = sound.Get();
  // An empty `sound` reads as off: the caption shows offText, and Toggle then picks TurnOn, which
  // has nothing to act on.
  return source && source->IsActive();
}

void SoundSwitch::TurnOn() {
  if (auto* source = sound.Get()) source->EnableSound();
}

void SoundSwitch::TurnOff() {
  if (auto* source = sound.Get()) source->DisableSound();
}

bool VibrationSwitch::IsOn() const {
  const HapticController* controller = haptics.Get();
  return controller && controller->IsActive();
}

void VibrationSwitch::TurnOn() {
  if (HapticController* controller = haptics.Get()) controller->EnableHaptic();
}

void VibrationSwitch::TurnOff() {
  if (HapticController* controller = haptics.Get()) controller->DisableHaptic();
}

namespace {

// Adds the base class's fields and its Toggle operation to the builder of either subclass, so both
// types expose them under the same names.
template <class T>
Engine::TypeBuilder<T>& SwitchFields(Engine::TypeBuilder<T>& builder) {
  return builder.Field("caption", &SettingSwitch::caption)
      .Required()
      .Field("onText", &SettingSwitch::onText)
      .Field("offText", &SettingSwitch::offText)
      .Operation("Toggle", &SettingSwitch::Toggle);
}

const Engine::TypeRegistration registration([] {
  // Held in a variable so that the type's own field and then the shared ones go onto the same
  // builder.
  auto sound = Engine::RegisterComponent<SoundSwitch>("SoundSwitch");
  sound
      .Summary(
          "A button caption for the sound switch: shows onText or offText from \"sound-enabled\" when enabled; "
          "Toggle (the button's onClick) calls sound's DisableSound or EnableSound and shows the new state.")
      .Field("sound", &SoundSwitch::sound)
      .Required();
  SwitchFields(sound);
  auto vibration = Engine::RegisterComponent<VibrationSwitch>("VibrationSwitch");
  vibration
      .Summary(
          "A button caption for the vibration switch: shows onText or offText from \"vibrate-enabled\" when "
          "enabled; Toggle (the button's onClick) calls haptics' DisableHaptic or EnableHaptic and shows the new "
          "state.")
      .Field("haptics", &VibrationSwitch::haptics)
      .Required();
  SwitchFields(vibration);
});

}  // namespace
}  // namespace GameAssets::Scripts
