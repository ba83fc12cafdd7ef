/*
 * Converts between one code point and its UTF-8 bytes. Both directions rest on the same layout:
 * the lead byte's high bits tell the length, and each following byte carries six bits under the
 * mark 10. They share no state, and failure shows differently: encoding substitutes a character,
 * decoding returns nothing.
 */
#include "platform/core/utf8.h"

namespace Engine {

std::string Utf8FromCodePoint(char32_t codePoint) {
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  std::string text;
  if (codePoint < 0x80) {
    text.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    // U+00E9 becomes C3 A9: the top bits give 3 under the mark C0, the low six give 29 under 80.
    text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
  return text;
}

std::optional<char32_t> SingleCodePoint(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (lead < 0x80) {
    length = 1;
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    // A continuation byte (80 to BF) or a byte from F8 up cannot begin a character.
    return std::nullopt;
  }
  // Must come before the loop: it rejects cut-off text and further characters, and keeps the
  // indexes below in bounds.
  if (text.size() != length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Makes room for six more bits: C3 A9 starts as 3, then (3 << 6) | 0x29 gives 0xE9.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return codePoint;
}

}  // namespace Engine
