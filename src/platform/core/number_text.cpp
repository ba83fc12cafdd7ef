/*
 * Converts floating-point numbers to text and back, through the standard library where it
 * announces support and through hand-written forms elsewhere. The hand-written writer gets the
 * shortest decimal digits from fmt's Dragonbox and lays them out in fixed or scientific form,
 * whichever is shorter. The hand-written reader first scans how far a number reaches, then gives
 * just that stretch to strtof or strtod. The fallback forms are compiled in both cases, so they
 * can be called beside the standard ones.
 */
#include "platform/core/number_text.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Engine {

namespace {

// Writes `text` of `length` characters, or reports that it does not fit.
NumberTextResult Put(char* first, char* last, const char* text, std::size_t length) {
  // Checked before copying, so a buffer that is too small is left untouched. No terminating null
  // is written on success either.
  if (static_cast<std::size_t>(last - first) < length) return {last, std::errc::value_too_large};
  std::memcpy(first, text, length);
  return {first + length, std::errc()};
}

// The decimal digits of `significand` × 10^`exponent`, trailing zeros moved into the exponent,
// laid out in the shorter of fixed and scientific form (fixed on a tie).
NumberTextResult Lay(char* first, char* last, double value, bool negative, std::uint64_t significand, int exponent) {
  char digits[24];
  int count = 0;
  // 1200 × 10^-2 becomes 12 × 10^0. The test for zero keeps a zero significand from looping
  // forever.
  while (significand % 10 == 0 && significand != 0) {
    significand /= 10;
    ++exponent;
  }
  // Digits come out last first and are swapped round below. A 64-bit significand has at most 20 of
  // them, so the array holds them all.
  do {
    digits[count++] = static_cast<char>('0' + significand % 10);
    significand /= 10;
  } while (significand != 0);
  for (int i = 0; i < count / 2; ++i) std::swap(digits[i], digits[count - 1 - i]);

  // Scientific: d[.ddd]e±XX, at least two exponent digits.
  const int scientificExponent = count - 1 + exponent;
  char scientific[40];
  int s = 0;
  if (negative) scientific[s++] = '-';
  scientific[s++] = digits[0];
  if (count > 1) {
    scientific[s++] = '.';
    for (int i = 1; i < count; ++i) scientific[s++] = digits[i];
  }
  scientific[s++] = 'e';
  scientific[s++] = scientificExponent < 0 ? '-' : '+';
  const int magnitude = scientificExponent < 0 ? -scientificExponent : scientificExponent;
  // The hundreds digit appears only when needed: 1e-07, but 1e+100.
  if (magnitude >= 100) scientific[s++] = static_cast<char>('0' + magnitude / 100);
  scientific[s++] = static_cast<char>('0' + magnitude / 10 % 10);
  scientific[s++] = static_cast<char>('0' + magnitude % 10);

  // Fixed: the digits with the point where it falls, zeros filled in on either side.
  std::size_t fixedLength = (negative ? 1u : 0u);
  // Only the length is worked out here, to choose the form before anything is written. 0.001 takes
  // 5 characters either way (1e-03), so it stays fixed; 0.0001 takes 6 against 5 and becomes
  // 1e-04.
  if (exponent >= 0) {
    fixedLength += static_cast<std::size_t>(count + exponent);
  } else if (scientificExponent >= 0) {
    fixedLength += static_cast<std::size_t>(count + 1);
  } else {
    fixedLength += static_cast<std::size_t>(2 + (-scientificExponent - 1) + count);
  }
  if (fixedLength > static_cast<std::size_t>(s)) return Put(first, last, scientific, static_cast<std::size_t>(s));
  // The writes further down are unchecked and rely on this test.
  if (static_cast<std::size_t>(last - first) < fixedLength) return {last, std::errc::value_too_large};
  if (exponent >= 0) {
    // A whole number in fixed form shows its exact value, as printf's %.0f does, not the
    // shortest digits padded with zeros (same length: only the last digits differ).
    char exact[48];
    // `value` carries its own sign, so `negative` is not needed here. 2^60 gives
    // 1152921504606846976, where padding its shortest digits would give 1152921504606847000.
    const int length = std::snprintf(exact, sizeof exact, "%.0f", value);
    return Put(first, last, exact, static_cast<std::size_t>(length));
  }
  char* out = first;
  if (negative) *out++ = '-';
  if (scientificExponent >= 0) {
    // Digits before the point: 12.5 is 125 × 10^-1, so 3 - 1 = 2. The negative exponent leaves at
    // least one digit after it.
    const int whole = count + exponent;
    for (int i = 0; i < whole; ++i) *out++ = digits[i];
    *out++ = '.';
    for (int i = whole; i < count; ++i) *out++ = digits[i];
  } else {
    *out++ = '0';
    *out++ = '.';
    // Zeros between the point and the first digit: 0.05 has scientific exponent -2 and so gets
    // one.
    for (int i = 0; i < -scientificExponent - 1; ++i) *out++ = '0';
    for (int i = 0; i < count; ++i) *out++ = digits[i];
  }
  return {out, std::errc()};
}

// F stays float for a float, so that 0.1f gives 0.1 and not the longer digits its value needs as a
// double. NaN, infinity and zero are written directly, because the digit conversion is for finite,
// nonzero values; zero keeps its sign.
template <class F>
NumberTextResult Shortest(char* first, char* last, F value) {
  if (std::isnan(value)) return Put(first, last, std::signbit(value) ? "-nan" : "nan", std::signbit(value) ? 4 : 3);
  if (std::isinf(value)) return Put(first, last, value < 0 ? "-inf" : "inf", value < 0 ? 4 : 3);
  if (value == 0) return Put(first, last, std::signbit(value) ? "-0" : "0", std::signbit(value) ? 2 : 1);
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::abs(value));
  return Lay(first, last, static_cast<double>(value), value < 0, decimal.significand, decimal.exponent);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `word` must be in lower case, as only the text is folded. The length test keeps the reads inside
// the range.
bool StartsWithWord(const char* at, const char* last, const char* word) {
  const std::size_t length = std::strlen(word);
  if (static_cast<std::size_t>(last - at) < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = at[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != word[i]) return false;
  }
  return true;
}

// The end of the longest prefix from_chars' general format accepts, or `first` if none.
const char* ScanNumber(const char* first, const char* last) {
  const char* at = first;
  if (at < last && *at == '-') ++at;
  // The longer word goes first, or "infinity" would match as "inf" and leave "inity" unread.
  if (StartsWithWord(at, last, "infinity")) return at + 8;
  if (StartsWithWord(at, last, "inf")) return at + 3;
  if (StartsWithWord(at, last, "nan")) {
    at += 3;
    // nan(chars) is accepted with letters, digits and '_' inside.
    if (at < last && *at == '(') {
      // Without a closing bracket the number ends after "nan", so "nan(ab" consumes three
      // characters. Setting bit 0x20 folds letters to lower case.
      const char* inside = at + 1;
      while (inside < last && (IsDigit(*inside) || *inside == '_' || ((*inside | 0x20) >= 'a' && (*inside | 0x20) <= 'z'))) ++inside;
      if (inside < last && *inside == ')') at = inside + 1;
    }
    return at;
  }
  const char* digitsStart = at;
  while (at < last && IsDigit(*at)) ++at;
  bool anyDigit = at != digitsStart;
  if (at < last && *at == '.') {
    const char* fraction = ++at;
    while (at < last && IsDigit(*at)) ++at;
    anyDigit = anyDigit || at != fraction;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, while "-" and "." count
  // as no number.
  if (!anyDigit) return first;
  if (at < last && (*at == 'e' || *at == 'E')) {
    const char* exponent = at + 1;
    if (exponent < last && (*exponent == '+' || *exponent == '-')) ++exponent;
    const char* exponentDigits = exponent;
    while (exponent < last && IsDigit(*exponent)) ++exponent;
    // The exponent is taken only if it has digits; "2e+" ends after the 2.
    if (exponent != exponentDigits) at = exponent;
  }
  return at;
}

template <class F>
NumberParseResult Parse(const char* first, const char* last, F& value) {
  const char* end = ScanNumber(first, last);
  if (end == first) return {first, std::errc::invalid_argument};
  // The C functions need a terminated string, and the copy also keeps them to the scanned part: of
  // "0x10" they see only "0", not a hexadecimal number.
  const std::string text(first, end);
  // Cleared first because a successful conversion leaves an earlier error in place.
  errno = 0;
  char* parsedEnd = nullptr;
  // A float is read by strtof directly, as going through double could round twice.
  const F parsed = sizeof(F) == sizeof(float) ? static_cast<F>(std::strtof(text.c_str(), &parsedEnd))
                                             : static_cast<F>(std::strtod(text.c_str(), &parsedEnd));
  if (parsedEnd != text.c_str() + text.size()) return {first, std::errc::invalid_argument};
  // ERANGE may also be set for tiny subnormal results, which are kept; only overflow to infinity
  // or underflow to zero is refused. `value` stays unchanged then, yet the returned pointer is
  // past the number.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {end, std::errc::result_out_of_range};
  value = parsed;
  return {end, std::errc()};
}

}  // namespace

namespace NumberTextFallback {
NumberTextResult ToShortestChars(char* first, char* last, double value) { return Shortest(first, last, value); }
NumberTextResult ToShortestChars(char* first, char* last, float value) { return Shortest(first, last, value); }

NumberTextResult ToFixedChars(char* first, char* last, double value, int precision) {
  // The largest double has 309 digits before the point, so with sign and point up to 88 decimals
  // fit for any finite value.
  char text[400];
  const int length = std::snprintf(text, sizeof text, "%.*f", precision, value);
  // snprintf returns the length it wanted, so a length of 400 or more means the text was cut off.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return {last, std::errc::value_too_large};
  return Put(first, last, text, static_cast<std::size_t>(length));
}

NumberParseResult FromChars(const char* first, const char* last, double& value) { return Parse(first, last, value); }
NumberParseResult FromChars(const char* first, const char* last, float& value) { return Parse(first, last, value); }
}  // namespace NumberTextFallback

#if defined(__cpp_lib_to_chars)
// The library defines the macro tested above when it has the floating-point conversions; these
// overloads only repack its results.
NumberTextResult ToShortestChars(char* first, char* last, double value) {
  const auto result = std::to_chars(first, last, value);
  return {result.ptr, result.ec};
}
NumberTextResult ToShortestChars(char* first, char* last, float value) {
  const auto result = std::to_chars(first, last, value);
  return {result.ptr, result.ec};
}
NumberTextResult ToFixedChars(char* first, char* last, double value, int precision) {
  const auto result = std::to_chars(first, last, value, std::chars_format::fixed, precision);
  return {result.ptr, result.ec};
}
NumberParseResult FromChars(const char* first, const char* last, double& value) {
  const auto result = std::from_chars(first, last, value);
  return {result.ptr, result.ec};
}
NumberParseResult FromChars(const char* first, const char* last, float& value) {
  const auto result = std::from_chars(first, last, value);
  return {result.ptr, result.ec};
}
#else
// Without that support the same public names forward to the fallback, so callers need no condition
// of their own.
NumberTextResult ToShortestChars(char* first, char* last, double value) {
  return NumberTextFallback::ToShortestChars(first, last, value);
}
NumberTextResult ToShortestChars(char* first, char* last, float value) {
  return NumberTextFallback::ToShortestChars(first, last, value);
}
NumberTextResult ToFixedChars(char* first, char* last, double value, int precision) {
  return NumberTextFallback::ToFixedChars(first, last, value, precision);
}
NumberParseResult FromChars(const char* first, const char* last, double& value) {
  return NumberTextFallback::FromChars(first, last, value);
}
NumberParseResult FromChars(const char* first, const char* last, float& value) {
  return NumberTextFallback::FromChars(first, last, value);
}
#endif

}  // namespace Engine
