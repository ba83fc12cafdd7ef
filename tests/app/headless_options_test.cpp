/*
 * Feeds lists of words to the headless command's option parser and checks what comes back: the
 * success flag, the filled options and the error text. Accepted words come first, then a table of
 * refused ones, each with the start of its message. The last test works on real files in a
 * temporary folder, because whether a trace would overwrite the script depends on which file two
 * paths lead to, not on how they are spelled.
 */
#include "app/headless_options.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace App {
namespace {

// One options object goes through several parses. The later checks hold because a parse starts
// again from the defaults and keeps nothing an earlier one had set.
TEST(HeadlessOptionsTest, ReadsEveryOptionInBothForms) {
  HeadlessOptions options;
  std::string error;
  // Mixes `--name value` with `--name=value` in one call. The seed is 2^64 - 1, the largest value
  // 64 unsigned bits hold, and 0 is a valid number of frames.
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
  // No words at all is a valid command: the seed goes from the huge value above back to 0, and the
  // end time to the default.
  ASSERT_TRUE(ParseHeadlessOptions({}, options, error)) << error;
  EXPECT_EQ(options.seed, 0u);
  EXPECT_EQ(options.EndTime(), HeadlessOptions::DefaultSeconds);
  // The safe area is x,y,w,h. Its top edge is 100 + 2140 = 2240, below the screen's 2340, and its
  // width fills the 1080 pixels exactly, which still fits.
  ASSERT_TRUE(ParseHeadlessOptions({"--screen", "1080x2340", "--safe-area=0,100,1080,2140"}, options, error)) << error;
  EXPECT_EQ(options.screen, (std::array<int, 2>{1080, 2340}));
  EXPECT_EQ(options.safeArea, (std::array<int, 4>{0, 100, 1080, 2140}));
  // Asking for help is a successful parse, so a caller tells it from a normal run by the flag.
  ASSERT_TRUE(ParseHeadlessOptions({"--help"}, options, error));
  EXPECT_TRUE(options.help);
}

TEST(HeadlessOptionsTest, RefusesWhatItCannotRead) {
  // The expected text is a prefix, so a row may stop before the part that quotes the value.
  // Several rows sit just past a limit: 18446744073709551616 is one above the largest seed, and
  // 100 + 2241 = 2341 passes the screen height of 2340 by one pixel. Others, such as `7x`, begin
  // with a readable number and must still be refused.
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
      {{"--screen", "1080"}, "--screen needs a width and a height in pixels, WxH, each from 1 to 65536, got '1080'"},
      {{"--screen", "0x1920"}, "--screen needs a width and a height in pixels"},
      {{"--screen", "1080x1920x3"}, "--screen needs a width and a height in pixels"},
      {{"--screen", "1080X1920"}, "--screen needs a width and a height in pixels"},
      {{"--screen", "70000x1920"}, "--screen needs a width and a height in pixels"},
      {{"--safe-area", "0,100,1080"}, "--safe-area needs x,y,w,h in whole pixels"},
      {{"--safe-area", "-1,0,1080,1920"}, "--safe-area needs x,y,w,h in whole pixels"},
      {{"--safe-area", "0,0,0,1920"}, "--safe-area needs x,y,w,h in whole pixels"},
      {{"--safe-area", "0,0,10.5,1920"}, "--safe-area needs x,y,w,h in whole pixels"},
      {{"--screen", "1080x2340", "--safe-area", "0,100,1080,2241"},
       "--safe-area 0,100,1080,2241 reaches past the screen of 1080x2340 pixels"},
      {{"--screen", "720x1280", "--safe-area", "1,0,720,1280"},
       "--safe-area 1,0,720,1280 reaches past the screen of 720x1280 pixels"},
  };
  for (const auto& c : cases) {
    // Made anew for each row, so that a message left by one row cannot satisfy the next.
    HeadlessOptions options;
    std::string error;
    EXPECT_FALSE(ParseHeadlessOptions(c.words, options, error)) << ::testing::PrintToString(c.words);
    EXPECT_TRUE(error.starts_with(c.error)) << error;
  }
}

// The trace file is replaced when the run starts: naming the script there, in any spelling, would
// lose the script.
TEST(HeadlessOptionsTest, RefusesATraceThatIsTheScript) {
  TestSupport::TempFolder folder;
  const std::string script = folder.File("run.json");
  TestSupport::TempFolder::WriteFile(script, "[]");
  std::filesystem::create_symlink(script, folder.File("link.json"));
  // A hard link is a second name for the same file, with nothing in its path that points back to
  // the script. Tidying paths cannot find it; the files themselves have to be compared.
  std::filesystem::create_hard_link(script, folder.File("hard.json"));
  // The folder has to exist for `sub/../run.json` to resolve on disk.
  std::filesystem::create_directories(folder.File("sub"));
  const std::string relative = std::filesystem::relative(script).string();
  const struct {
    std::string script;
    std::string trace;
    // The rows with false guard against refusing too much: a name that merely begins alike, and
    // the same name in another folder.
    bool refused;
  } cases[] = {
      {script, script, true},
      {script, folder.File("sub/../run.json"), true},
      {script, folder.File("./run.json"), true},
      {relative, script, true},
      {folder.File("link.json"), script, true},
      {script, folder.File("hard.json"), true},
      {folder.File("none.json"), folder.File("sub/../none.json"), true},  // neither is there yet
      {script, folder.File("run.jsonl"), false},
      {script, folder.File("sub/run.json"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script + " and " + c.trace);
    HeadlessOptions options;
    std::string error;
    EXPECT_EQ(ParseHeadlessOptions({"--script", c.script, "--trace", c.trace}, options, error), !c.refused);
    // An accepted pair must also leave the error empty.
    EXPECT_EQ(error, c.refused
                         ? "--trace names the script's own file (" + c.trace + "); the trace would replace the script"
                         : "");
  }
}

}  // namespace
}  // namespace App
