/*
 * Writes numbers and strings into a label, with the number overload formatting its value and
 * passing it to the string one.
 */
#include "economy/text.h"

#include <fmt/format.h>

#include "platform/assets/type_builder.h"

namespace BraskFramework::Game::UI {

void Text::SetText(std::int32_t number) { SetText(fmt::format("{0}", number)); }

void Text::SetText(const std::string& value) {
  // Without a label the text is dropped.
  if (Engine::TextLabel* label = text.Get()) label->SetText(value);
}

namespace {

// The casts pick one overload each, as the bare name SetText would be ambiguous.
const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<Text>("Text")
      .Summary("Puts a number (plain decimal digits) or a string into its text label, for scene wiring.")
      .Field("text", &Text::text)
      .Required()
      .Operation("SetText", static_cast<void (Text::*)(std::int32_t)>(&Text::SetText))
      .Operation("SetText", static_cast<void (Text::*)(const std::string&)>(&Text::SetText));
});

}  // namespace
}  // namespace BraskFramework::Game::UI
