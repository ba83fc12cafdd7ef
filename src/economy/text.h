#pragma once

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

namespace BraskFramework::Game::UI {

// Lets scene wiring put a number or a string into a text label.
class Text final : public Engine::Component {
public:
  // Authored.
  Engine::Ref<Engine::TextLabel> text;

  // Plain decimal digits, a leading minus sign when negative, no grouping.
  void SetText(std::int32_t number);
  void SetText(const std::string& value);
};

}  // namespace BraskFramework::Game::UI
