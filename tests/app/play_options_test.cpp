/*
 * Checks how the words after the play command become options, and which words and file
 * combinations are refused. ParsePlayOptions fills a PlayOptions or returns false with an error
 * text, and it also refuses clashes among the files named in the words themselves. The save's path
 * is not among those words, so CheckPlayFilesApart takes it separately and runs on options that
 * have already been parsed. IsPlayOption judges a single word without parsing anything.
 */
#include "app/play_options.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace App {
namespace {

// A value may follow its option as the next word or be joined to it with an equals sign; the first
// call mixes the two.
TEST(PlayOptionsTest, ReadsEveryOptionInBothForms) {
  PlayOptions options;
  std::string error;
  // The seed is 2^64 - 1, the largest unsigned 64-bit value, so reading it through a signed or
  // narrower type would fail here.
  ASSERT_TRUE(ParsePlayOptions({"--window", "720x1280", "--fullscreen", "--scene=Level2", "--seed",
                                "18446744073709551615", "--record", "game.json", "--trace=out.jsonl"},
                               options, error))
      << error;
  EXPECT_EQ(options.window, (std::array<int, 2>{720, 1280}));
  EXPECT_TRUE(options.fullscreen);
  EXPECT_EQ(options.scene, "Level2");
  EXPECT_EQ(options.seed, 18446744073709551615u);
  EXPECT_EQ(options.record, "game.json");
  EXPECT_EQ(options.trace, "out.jsonl");

  // The same options object is passed again on purpose: fullscreen is still true from the first
  // call, and the parser has to reset it.
  ASSERT_TRUE(ParsePlayOptions({"--screenshot", "shot.png", "--frames=1", "--script", "run.json"}, options, error))
      << error;
  EXPECT_EQ(options.screenshot, "shot.png");
  EXPECT_EQ(options.frames, 1);
  EXPECT_EQ(options.script, "run.json");
  EXPECT_FALSE(options.fullscreen) << "each parse starts afresh";

  // No words at all is valid input and gives the defaults, a 540 x 960 window and seed 0, whatever
  // the object held before.
  ASSERT_TRUE(ParsePlayOptions({}, options, error)) << error;
  EXPECT_EQ(options.window, (std::array<int, 2>{540, 960}));
  EXPECT_EQ(options.seed, 0u);
  ASSERT_TRUE(ParsePlayOptions({"-h"}, options, error));
  EXPECT_TRUE(options.help);
}

// The same words and texts as headless for what the two share.
TEST(PlayOptionsTest, RefusesWhatItCannotRead) {
  // The folder only supplies absolute paths. The test writes none of these files, so a clash has
  // to be found from the paths alone: x/../r.json comes down to r.json, and ./r.json is the same
  // file as r.json.
  const TestSupport::TempFolder root;
  const struct {
    std::vector<std::string> words;
    std::string error;
  } cases[] = {
      {{"--speed", "2"}, "unknown option --speed"},
      {{"Level1"}, "unexpected argument 'Level1'"},
      {{"-v"}, "unknown option -v"},
      {{"--scene"}, "--scene needs a value"},
      {{"--record", "--trace", "t.jsonl"}, "--record needs a value"},
      {{"--trace="}, "--trace needs a value"},
      {{"--fullscreen=yes"}, "--fullscreen takes no value"},
      {{"--seed", "1", "--seed=2"}, "--seed is given twice"},
      {{"--seed", "-1"}, "--seed needs a whole number from 0 to 18446744073709551615, got '-1'"},
      {{"--seed", "7x"}, "--seed needs a whole number from 0 to 18446744073709551615, got '7x'"},
      {{"--window", "540"}, "--window needs a size in points, WxH, each from 1 to 16384, such as 540x960, got '540'"},
      {{"--window", "0x960"}, "--window needs a size in points"},
      {{"--window", "540x20000"}, "--window needs a size in points"},
      {{"--window", "540x960x2"}, "--window needs a size in points"},
      {{"--screenshot", "a.png", "--frames", "0"}, "--frames needs a whole number of frames, 1 or more, got '0'"},
      {{"--screenshot", "a.png", "--frames", "2.5"}, "--frames needs a whole number of frames, 1 or more, got '2.5'"},
      {{"--frames", "3"}, "--frames is for --screenshot; a game in the window runs until it is closed"},
      {{"--screenshot", "a.png"}, "--screenshot needs --frames N: the frame to write"},
      // A file play writes must be no other file it was given, in any spelling.
      {{"--script", root.File("s.json"), "--trace", root.File("s.json")},
       "--trace names the script's own file (" + root.File("s.json") + "); the trace would replace the script"},
      {{"--record", root.File("r.json"), "--trace", root.File("x/../r.json")},
       "--record names the trace's own file (" + root.File("r.json") + "); the recording would replace the trace"},
      {{"--record", "r.json", "--trace", "./r.json"},
       "--record names the trace's own file (r.json); the recording would replace the trace"},
      {{"--script", "s.json", "--screenshot", "s.json", "--frames", "1"},
       "--screenshot names the script's own file (s.json); the picture would replace the script"},
  };
  // Each case gets fresh options and a fresh error, so nothing carries over from the one before;
  // the joined words name the failing case in the output.
  for (const auto& c : cases) {
    std::string joined;
    for (const std::string& word : c.words) joined += word + " ";
    SCOPED_TRACE(joined);
    PlayOptions options;
    std::string error;
    EXPECT_FALSE(ParsePlayOptions(c.words, options, error));
    // Only the start of the message is compared, as long as the expected text. That lets 0x960,
    // 540x20000 and 540x960x2 give just the opening words, while the 540 case spells out the whole
    // message.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
}

TEST(PlayOptionsTest, KeepsEveryFileItWritesApartFromTheSave) {
  const TestSupport::TempFolder root;
  const std::string save = root.File("save.db");
  // Here the save does exist on disk, with something in it, when the paths are compared.
  TestSupport::TempFolder::WriteFile(save, "not empty");
  const struct {
    std::vector<std::string> words;
    std::string error;  // empty: allowed
  } cases[] = {
      {{"--trace", save}, "--trace names the save file (" + save + "); the trace would overwrite the save"},
      {{"--record", save}, "--record names the save file (" + save + "); the recording would overwrite the save"},
      {{"--screenshot", save, "--frames", "1"},
       "--screenshot names the save file (" + save + "); the picture would overwrite the save"},
      {{"--script", save}, "--script names the save file (" + save + "); a script is not a save"},
      {{"--trace", root.File("trace.jsonl"), "--record", root.File("game.json")}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front());
    PlayOptions options;
    std::string error;
    // Parsing has to succeed even for the clashing cases, because the parser is not told where the
    // save is; the refusal can only come from the check that follows.
    ASSERT_TRUE(ParsePlayOptions(c.words, options, error)) << error;
    // Emptied so that the comparison below sees only what CheckPlayFilesApart writes.
    error.clear();
    // The check returns true exactly when no error is expected, and in that case it has to leave
    // the error text empty.
    EXPECT_EQ(CheckPlayFilesApart(options, save, error), c.error.empty());
    EXPECT_EQ(error, c.error);
  }
}

TEST(PlayOptionsTest, KnowsItsWordsBeforeAnyCommand) {
  // The joined form --seed=3 has to be recognised by the name before its equals sign.
  for (const char* word : {"--window", "--fullscreen", "--seed=3", "--record", "--trace", "--screenshot"}) {
    EXPECT_TRUE(IsPlayOption(word)) << word;
  }
  // An option that belongs to the program as a whole, an unknown one and a plain command word are
  // all turned down.
  for (const char* word : {"--save", "--assets", "--help", "--bogus", "headless"}) {
    EXPECT_FALSE(IsPlayOption(word)) << word;
  }
}

}  // namespace
}  // namespace App
