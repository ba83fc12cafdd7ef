/*
 * Checks turning a code point into UTF-8 bytes and reading a text back as one code point.
 */
#include "platform/core/utf8.h"

#include <gtest/gtest.h>

namespace {

// The rows sit at the edges: 0x7F is the last one-byte code point and 0x7FF the last of two bytes.
// Surrogates and values past 0x10FFFF have no encoding and give U+FFFD, the bytes EF BF BD.
TEST(Utf8, CodePointsEncodeAtEveryLengthAndUnencodableOnesBecomeTheReplacement) {
  struct Case {
    char32_t codePoint;
    const char* text;
  };
  const Case cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x1F0A1, "\xF0\x9F\x82\xA1"},
      {0xD800, "\xEF\xBF\xBD"},
      {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(Engine::Utf8FromCodePoint(c.codePoint), c.text) << std::hex << static_cast<unsigned>(c.codePoint);
}

TEST(Utf8, OnlyTextOfExactlyOneWellFormedCodePointHasOne) {
  EXPECT_EQ(Engine::SingleCodePoint("Z"), U'Z');
  EXPECT_EQ(Engine::SingleCodePoint("\xC3\xA9"), char32_t{0xE9});
  EXPECT_EQ(Engine::SingleCodePoint("\xF0\x9F\x82\xA1"), char32_t{0x1F0A1});
  for (const char* text : {"", "AB", "\xC3", "\xC3\xA9!", "\xC3\x41", "\x80", "\xFF"}) {
    EXPECT_FALSE(Engine::SingleCodePoint(text).has_value()) << text;
  }
}

}  // namespace
