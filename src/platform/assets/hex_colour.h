#pragma once

#include <optional>
#include <string_view>

#include "platform/core/math.h"

namespace Engine {

// "#RRGGBB" or "#RRGGBBAA" (digits of either case) as 8-bit channels, alpha 255 when it is left
// out; nothing for any other text. Authored colour fields and rich-text colour tags both read it.
std::optional<Color32> ParseHexColour(std::string_view text);

// The same channels as a colour of 0..1 components.
inline Color ToColor(const Color32& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

}  // namespace Engine
