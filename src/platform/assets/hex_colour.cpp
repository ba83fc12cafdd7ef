#include "platform/assets/hex_colour.h"

#include <charconv>
#include <cstdint>

namespace Engine {

std::optional<Color32> ParseHexColour(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  std::uint8_t channels[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; 1 + 2 * i < text.size(); ++i) {
    const char* begin = text.data() + 1 + 2 * i;
    // from_chars in base 16 takes no sign and no "0x", so two characters read whole are two digits.
    const auto [end, error] = std::from_chars(begin, begin + 2, channels[i], 16);
    if (error != std::errc() || end != begin + 2) return std::nullopt;
  }
  return Color32{channels[0], channels[1], channels[2], channels[3]};
}

}  // namespace Engine
