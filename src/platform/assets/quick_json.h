#pragma once

#include <optional>
#include <string_view>

#include "platform/assets/json.h"

namespace Engine::internal {

// Parses the common shape of authored files several times faster than the general parser: plain
// and escaped ASCII or UTF-8 strings, numbers, literals, arrays and objects. What it returns is
// exactly what the general parser would build from the same text (number kinds, duplicate keys,
// key order). It returns nothing for text it leaves to the general parser: anything malformed, a
// "\u" escape, a byte order mark, a number beyond a double, nesting deeper than kQuickJsonDepth.
// The general parser then gives the document or the exact error.
inline constexpr int kQuickJsonDepth = 128;
std::optional<Json> ParseJsonQuickly(std::string_view text);

}  // namespace Engine::internal
