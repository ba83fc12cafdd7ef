/*
 * Checks how ParseBalanceOptions turns a list of words into a BalanceOptions, or into a false
 * return with a one-line message. The first test sets the options to values other than their
 * defaults, the second passes no words to pin those defaults, and the third runs a table of
 * refused inputs. The messages are compared whole, so a change of wording or of a limit in the
 * parser has to be made here as well.
 */
#include "app/balance_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace App {
namespace {

TEST(BalanceOptions, ReadsEveryOptionInBothForms) {
  BalanceOptions options;
  std::string error;
  // Words with a separate value and words with an equals sign are mixed in one call. "3,1-2,2"
  // opens up to 3, 1, 2, 2, and the second 2 is dropped.
  ASSERT_TRUE(ParseBalanceOptions({"--levels", "3,1-2,2", "--profiles=casual,idle,casual", "--runs", "7", "--seed",
                                   "18446744073709551615", "--screen=720x1280", "--jobs", "3", "--out", "r"},
                                  options, error))
      << error;
  // Levels keep the order given, each once; so do profiles.
  EXPECT_EQ(options.levels, (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(options.profiles, (std::vector<std::string>{"casual", "idle"}));
  EXPECT_EQ(options.runs, 7);
  // This is the largest value of 64 unsigned bits, which a signed or floating-point reading would
  // lose. One more is refused in the table below.
  EXPECT_EQ(options.seed, 18446744073709551615ULL);
  EXPECT_EQ(options.screen, (std::array<int, 2>{720, 1280}));
  EXPECT_EQ(options.jobs, 3);
  EXPECT_EQ(options.out, "r");
}

TEST(BalanceOptions, DefaultsPlayEveryLevelWithTheShippedPlayers) {
  BalanceOptions options;
  std::string error;
  ASSERT_TRUE(ParseBalanceOptions({}, options, error));
  EXPECT_FALSE(options.levels);
  EXPECT_EQ(options.profiles, (std::vector<std::string>{"careful", "casual", "sloppy", "idle"}));
  EXPECT_EQ(options.runs, 40);
  EXPECT_EQ(options.seed, 0u);
  EXPECT_FALSE(options.jobs);
  EXPECT_FALSE(options.screen);
}

struct BadCase {
  std::vector<std::string> words;
  std::string error;
};

TEST(BalanceOptions, RefusesWhatItCannotRead) {
  // Several rows sit just past a limit. "0x10" has the form WxH but a width of 0, and "--runs
  // --seed 1" shows that a following option is not taken as the value.
  const BadCase cases[] = {
      {{"--levels", "0"}, "--levels needs level numbers from 1, or ranges such as 1-12, separated by commas, got '0'"},
      {{"--levels", "3-1"}, "--levels needs level numbers from 1, or ranges such as 1-12, separated by commas, got '3-1'"},
      {{"--levels", "1,"}, "--levels needs level numbers from 1, or ranges such as 1-12, separated by commas, got '1,'"},
      {{"--profiles", "../x"}, "--profiles needs profile names (letters, digits, _ or -) separated by commas, got '../x'"},
      {{"--profiles", ""}, "--profiles needs a value"},
      {{"--runs", "0"}, "--runs needs a whole number of duels from 1 to 100000, got '0'"},
      {{"--runs", "2.5"}, "--runs needs a whole number of duels from 1 to 100000, got '2.5'"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number from 0 to 18446744073709551615, got '18446744073709551616'"},
      {{"--screen", "1080"}, "--screen needs a width and a height in pixels, WxH, each from 1 to 65536, got '1080'"},
      {{"--screen", "0x10"}, "--screen needs a width and a height in pixels, WxH, each from 1 to 65536, got '0x10'"},
      {{"--jobs", "0"}, "--jobs needs a whole number of processes from 1 to 1024, got '0'"},
      {{"--out="}, "--out needs a value"},
      {{"--runs"}, "--runs needs a value"},
      {{"--runs", "--seed", "1"}, "--runs needs a value"},
      {{"--runs", "2", "--runs=3"}, "--runs is given twice"},
      {{"--rounds", "3"}, "unknown option --rounds"},
      {{"level1"}, "unexpected argument 'level1'"},
  };
  for (const BadCase& c : cases) {
    // The first word is read without a check, so a row needs at least one; the second is added
    // only where there is one.
    SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
    // Fresh for each row, so a message left by the row before cannot make this one pass.
    BalanceOptions options;
    std::string error;
    EXPECT_FALSE(ParseBalanceOptions(c.words, options, error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace App
