#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Engine {

// The UTF-8 text of one code point; a lone surrogate or a value past U+10FFFF, which UTF-8 cannot
// hold, gives U+FFFD.
std::string Utf8FromCodePoint(char32_t codePoint);

// The one code point of a UTF-8 text, or nothing when it holds none, several or malformed bytes.
std::optional<char32_t> SingleCodePoint(std::string_view text);

}  // namespace Engine
