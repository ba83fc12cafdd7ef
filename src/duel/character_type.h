#pragma once

#include <cstdint>

// Whose card or character it is.
enum class CharacterType : std::int32_t {
  Player = 0,
  AI = 1,
};
