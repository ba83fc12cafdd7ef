#pragma once

#include <string>

namespace Engine {

// The items' texts with ", " between them ("a, b, c"; "" for no items), for messages and
// readable lists. `text` gives an item's text; without it the items are texts themselves.
template <class Range, class Text>
std::string JoinWithCommas(const Range& items, Text&& text) {
  std::string joined;
  bool first = true;
  for (const auto& item : items) {
    if (!first) joined += ", ";
    first = false;
    joined += text(item);
  }
  return joined;
}

template <class Range>
std::string JoinWithCommas(const Range& items) {
  return JoinWithCommas(items, [](const auto& item) -> const auto& { return item; });
}

}  // namespace Engine
