#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

struct TextStyle {
  bool bold = false;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float size = 36.0f;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One character of a text and the index of its style.
struct StyledCharacter {
  char32_t character = 0;
  std::uint16_t style = 0;
};

// A text cut into characters with their styles; styles[0] is the base style.
struct StyledText {
  std::vector<TextStyle> styles;
  std::vector<StyledCharacter> characters;
  std::u32string decoded;  // room for the decoded text, kept between parses
};

// Decodes UTF-8; a byte that does not start or continue a valid sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void DecodeUtf8(std::string_view text, std::u32string& out);

// Cuts a text into styled characters. With `rich`, these tags change the style up to their
// closing tag and nest: <b>bold</b>, <color=#RRGGBB> or <color=#RRGGBBAA> or a colour name
// (black, white, red, green, blue, yellow, cyan, magenta, grey, orange) ... </color>, and
// <size=N> (N in the label's units) ... </size>. Anything else in angle brackets, a closing tag
// that closes nothing, and every tag of a plain text stay as written.
void ParseStyledText(std::string_view text, const TextStyle& base, bool rich, StyledText& out);

}  // namespace Engine
