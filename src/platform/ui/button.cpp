/*
 * Sends taps and direct calls down one path, Click, which invokes the response list only while the
 * button is interactable, enabled and on an active object, and registers the component for
 * authored data.
 */
#include "platform/ui/button.h"

#include "platform/assets/type_builder.h"

namespace Engine {

void Button::Click() {
  if (interactable && IsActiveAndEnabled()) onClick.Invoke();
}

void Button::OnTap(const Tap& /*tap*/) { Click(); }

namespace {
const TypeRegistration registration([] {
  RegisterComponent<Button>("Button")
      .Summary("Runs onClick when its element is tapped while interactable (and enabled on an active object).")
      .Field("onClick", &Button::onClick)
      .Field("interactable", &Button::interactable)
      .Operation("SetInteractable", &Button::SetInteractable)
      .Operation("Click", &Button::Click);
});
}  // namespace
}  // namespace Engine
