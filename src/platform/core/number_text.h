#pragma once
// Numbers to text and back in one form on every build. Traces, type references and scripts print
// floating-point numbers in their shortest form that reads back the same value (what
// std::to_chars writes); the browser build's C++ library has no floating-point to_chars or
// from_chars, so these fall back to our own that write the same characters.
#include <charconv>
#include <system_error>
#include <type_traits>

namespace Engine {

struct NumberTextResult {
  char* ptr;
  std::errc ec;
};

struct NumberParseResult {
  const char* ptr;
  std::errc ec;
};

// The shortest text that reads back as the same value, chosen as std::to_chars(first, last,
// value) chooses between fixed and scientific form. `errc::value_too_large` if it does not fit.
NumberTextResult ToShortestChars(char* first, char* last, double value);
NumberTextResult ToShortestChars(char* first, char* last, float value);
// Fixed notation with `precision` digits after the point (std::chars_format::fixed).
NumberTextResult ToFixedChars(char* first, char* last, double value, int precision);
// Reads a number as std::from_chars(first, last, value) does in its general format: an optional
// '-', digits with an optional point and exponent, or inf / infinity / nan. `value` is left as it
// was unless the text is a number in range.
NumberParseResult FromChars(const char* first, const char* last, double& value);
NumberParseResult FromChars(const char* first, const char* last, float& value);
// Integers, which every C++ library reads, so that generic code can call one name.
template <class I>
  requires std::is_integral_v<I>
NumberParseResult FromChars(const char* first, const char* last, I& value, int base = 10) {
  const auto result = std::from_chars(first, last, value, base);
  return {result.ptr, result.ec};
}

// Our own forms, used where the standard library lacks them; open for the test that compares them
// with the standard library's where it has them.
namespace NumberTextFallback {
NumberTextResult ToShortestChars(char* first, char* last, double value);
NumberTextResult ToShortestChars(char* first, char* last, float value);
NumberTextResult ToFixedChars(char* first, char* last, double value, int precision);
NumberParseResult FromChars(const char* first, const char* last, double& value);
NumberParseResult FromChars(const char* first, const char* last, float& value);
}  // namespace NumberTextFallback

}  // namespace Engine
