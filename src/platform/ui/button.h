#pragma once

#include "platform/core/component.h"
#include "platform/core/response_list.h"
#include "platform/core/tap_handler.h"

namespace Engine {

// Runs its response list when its element is tapped while it is interactable. A tap reaches it
// when its element, or a child without tap handlers of its own, is the top-most tap target under
// the finger.
class Button final : public Component, public TapHandler {
public:
  // Authored.
  ResponseList<> onClick;
  bool interactable = true;

  void SetInteractable(bool value) { interactable = value; }
  // Runs the responses as a tap would.
  void Click();

  void OnTap(const Tap& tap) override;
};

}  // namespace Engine
