// Our own number texts, for builds whose C++ library lacks floating-point to_chars and
// from_chars, must write and read exactly what the standard library does: traces of the same
// run are compared byte for byte across builds.
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace Engine {
namespace {

// Returns the text that the standard library writes for the value, as the expected side of the
// comparisons. to_chars adds no terminating zero, so the string is built from the range up to
// result.ptr.
template <class F>
std::string Standard(F value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// A template because float and double have different shortest digits: 0.1f is written as 0.1, but
// widened to double first it would need many more digits to read back.
template <class F>
std::string Ours(F value) {
  char text[64];
  const auto result = NumberTextFallback::ToShortestChars(text, text + sizeof text, value);
  EXPECT_EQ(result.ec, std::errc());
  return std::string(text, result.ptr);
}

// Values at the edges of each form: the switch between fixed and scientific, powers of ten,
// subnormals, the largest and smallest, and numbers the game writes (times, positions).
std::vector<double> EdgeDoubles() {
  // Some literals are not representable: 9007199254740993 is 2^53 + 1, so the value stored and
  // written is 9007199254740992.
  std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.25, 0.3, 1.0 / 3.0, 2.0 / 3.0, 5.0, 10.0, 100.0,
                                1080.0, 1920.0, 1e15, 1e16, 1e17, 1e20, 1e21, 1e22, 1e23, 123456789012345678.0,
                                1e-4, 1e-5, 1.5e-5, 0.001, 0.0001234, 9.999999999999999e22, 4.35, 0.016666666666666666,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(),
                                5e-324, 2.2250738585072009e-308, 1.7976931348623157e308, 9007199254740993.0};
  // Adds 61 exponents with three values each. The factor -7/3 gives long digit strings and a sign,
  // the plain powers very short ones.
  for (int exponent = -30; exponent <= 30; ++exponent) {
    values.push_back(std::pow(10.0, exponent));
    values.push_back(1.25 * std::pow(10.0, exponent));
    values.push_back(-7.0 / 3.0 * std::pow(10.0, exponent));
  }
  return values;
}

TEST(NumberText, ShortestFormIsTheStandardLibrarysForEdgeValues) {
  for (const double value : EdgeDoubles()) {
    EXPECT_EQ(Ours(value), Standard(value)) << "double " << Standard(value);
    // The largest doubles turn into infinity as floats and are skipped, while 5e-324 turns into
    // zero and is still compared.
    const auto narrow = static_cast<float>(value);
    if (std::isfinite(narrow)) {
      EXPECT_EQ(Ours(narrow), Standard(narrow)) << "float " << Standard(narrow);
    }
  }
}

TEST(NumberText, ShortestFormIsTheStandardLibrarysForRandomBitPatterns) {
  // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
  std::mt19937_64 random(20270103);
  int compared = 0;
  while (compared < 200000) {
    const std::uint64_t bits = random();
    const double value = std::bit_cast<double>(bits);
    // The float takes the upper half of the same draw, so one draw tests both widths.
    const float narrow = std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32));
    if (std::isfinite(value)) {
      ASSERT_EQ(Ours(value), Standard(value));
    }
    if (std::isfinite(narrow)) {
      ASSERT_EQ(Ours(narrow), Standard(narrow));
    }
    // Counts draws, not comparisons: a pattern that is infinite or NaN counts too, so the loop
    // always ends after 200000 draws.
    ++compared;
  }
}

TEST(NumberText, FixedFormIsTheStandardLibrarys) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> seconds(0.0, 4000.0);
  // 0.0000005 and its neighbours lie about halfway between two sixth decimals, where the exact
  // binary value decides the rounding.
  std::vector<double> values = {0.0, 0.0000005, 0.0000015, 0.0000025, 1.0 / 60.0, 123.4565, 1e9, 2.5e-7};
  for (int i = 0; i < 20000; ++i) values.push_back(seconds(random));
  for (const double value : values) {
    char standard[64];
    char ours[64];
    const auto a = std::to_chars(standard, standard + sizeof standard, value, std::chars_format::fixed, 6);
    const auto b = NumberTextFallback::ToFixedChars(ours, ours + sizeof ours, value, 6);
    ASSERT_EQ(std::string(ours, b.ptr), std::string(standard, a.ptr));
  }
}

TEST(NumberText, ReadsWhatTheStandardLibraryReadsAndStopsWhereItStops) {
  struct Case {
    const char* text;
  };
  // The texts cover partial reads as well as refusals: "12abc" stops after 12 and "1e" before the
  // e, while a leading plus or space is refused at the first character.
  const Case cases[] = {{"0"}, {"-0"}, {"1.5"}, {"1e5"}, {"1E-5"}, {".5"}, {"5."}, {"-.5e+3"}, {"1e"}, {"1e+"},
                        {"12abc"}, {"inf"}, {"-Infinity"}, {"nan"}, {"+1"}, {" 1"}, {""}, {"-"}, {"."}, {"e5"},
                        {"1e400"}, {"1e-400"}, {"0.1000000000000000055511151231257827"}, {"4.35,"},
                        {"123456789012345678901234567890"}, {"2.2250738585072011e-308"}};
  for (const Case& c : cases) {
    const std::string text = c.text;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Both start from a value that no case contains, so an untouched result can be told from one
    // that was read.
    double standard = -42.0;
    double ours = -42.0;
    const auto a = std::from_chars(first, last, standard);
    const auto b = NumberTextFallback::FromChars(first, last, ours);
    EXPECT_EQ(b.ec, a.ec) << '"' << text << '"';
    EXPECT_EQ(b.ptr - first, a.ptr - first) << '"' << text << '"';
    // Comparing bits tells -0 from 0, which == would not. NaN is left out because its bits may
    // differ between two correct readers.
    if (a.ec == std::errc() && !std::isnan(standard)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ours), std::bit_cast<std::uint64_t>(standard)) << '"' << text << '"';
    }
    if (a.ec != std::errc()) {
      EXPECT_EQ(ours, -42.0) << "a refused text leaves the value as it was: " << text;
    }
  }
}

TEST(NumberText, ShortestTextReadsBackAsTheSameValue) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 50000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    // Writer and reader are both our own here, so this checks that they agree without the standard
    // library.
    const std::string text = Ours(value);
    double back = 0.0;
    const auto result = NumberTextFallback::FromChars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(result.ec, std::errc()) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(back), std::bit_cast<std::uint64_t>(value)) << text;
  }
}

// Four characters are too few for each text: 123.456 needs seven, 1e+300 six and 12.500000 nine.
TEST(NumberText, ATextThatDoesNotFitIsRefused) {
  char small[4];
  EXPECT_EQ(NumberTextFallback::ToShortestChars(small, small + sizeof small, 123.456).ec, std::errc::value_too_large);
  EXPECT_EQ(NumberTextFallback::ToShortestChars(small, small + sizeof small, 1e300).ec, std::errc::value_too_large);
  EXPECT_EQ(NumberTextFallback::ToFixedChars(small, small + sizeof small, 12.5, 6).ec, std::errc::value_too_large);
}

}  // namespace
}  // namespace Engine
