#include "app/headless_options.h"

#include <gtest/gtest.h>

namespace App {
namespace {

TEST(HeadlessOptionsTest, ReadsEveryOptionInBothForms) {
  HeadlessOptions options;
  std::string error;
  ASSERT_TRUE(ParseHeadlessOptions({"--scene", "Level1", "--script=run.json", "--seed", "18446744073709551615",
                                    "--frames=0", "--trace", "out.jsonl"},
                                   options, error))
      << error;
  EXPECT_EQ(options.scene, "Level1");
  EXPECT_EQ(options.script, "run.json");
  EXPECT_EQ(options.seed, 18446744073709551615u);
  EXPECT_EQ(options.frames, 0);
  EXPECT_EQ(options.trace, "out.jsonl");
  EXPECT_EQ(options.EndTime(), std::nullopt) << "a run of frames has no end time known up front";

  ASSERT_TRUE(ParseHeadlessOptions({"--seconds", "2.5"}, options, error)) << error;
  EXPECT_EQ(options.EndTime(), 2.5);
  ASSERT_TRUE(ParseHeadlessOptions({"--seconds", "1e9"}, options, error)) << "the maximum itself is fine: " << error;
  ASSERT_TRUE(ParseHeadlessOptions({}, options, error)) << error;
  EXPECT_EQ(options.seed, 0u);
  EXPECT_EQ(options.EndTime(), HeadlessOptions::DefaultSeconds);
  ASSERT_TRUE(ParseHeadlessOptions({"--help"}, options, error));
  EXPECT_TRUE(options.help);
}

TEST(HeadlessOptionsTest, RefusesWhatItCannotRead) {
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--speed", "2"}, "unknown option --speed"},
      {{"Level1"}, "unexpected argument 'Level1'"},
      {{"--scene"}, "--scene needs a value"},
      {{"--scene", "--frames", "3"}, "--scene needs a value"},
      {{"--trace="}, "--trace needs a value"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--seed", "18446744073709551616"}, "--seed needs a whole number from 0 to 18446744073709551615"},
      {{"--seed", "7x"}, "--seed needs a whole number"},
      {{"--seconds", "-0.5"}, "--seconds needs a number of game seconds, 0 or more, got '-0.5'"},
      {{"--seconds", "inf"}, "--seconds needs a number of game seconds"},
      {{"--seconds", "nan"}, "--seconds needs a number of game seconds"},
      // Past the documented maximum the frame limit would overflow and the clock lose whole frames.
      {{"--seconds", "1.000001e9"}, "--seconds takes at most 1e9 game seconds (about 32 years), got '1.000001e9'"},
      {{"--seconds", "1e15"}, "--seconds takes at most 1e9 game seconds"},
      {{"--frames", "2.5"}, "--frames needs a whole number of frames, 0 or more, got '2.5'"},
      {{"--frames", "10", "--seconds", "1"}, "--seconds and --frames do not go together"},
      {{"--seed", "1", "--seed=2"}, "--seed is given twice"},
  };
  for (const auto& c : cases) {
    HeadlessOptions options;
    std::string error;
    EXPECT_FALSE(ParseHeadlessOptions(c.words, options, error)) << ::testing::PrintToString(c.words);
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

}  // namespace
}  // namespace App
