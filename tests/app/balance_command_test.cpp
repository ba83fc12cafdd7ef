/*
 * Runs the balance command inside the test process, from its argument words to its exit status,
 * its two output streams and the files it writes. The Balance helper parses the words as the
 * command line would and captures both streams, and the tests then read the results from temporary
 * folders. One test compares runs with different numbers of jobs, another replays part of the
 * committed report, and the rest cover refused commands and the help text. The replay depends on
 * the committed results and on the assets in the repository, so a change to either can make it
 * fail.
 */
#include "app/balance_command.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/balance_results.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::HasSubstr;

const std::string kAssets = CARDDUEL_SOURCE_DIR "/assets";

// What one run left behind. The status starts at -1, which none of the tests expects, until the
// command returns its own.
struct CommandRun {
  int status = -1;
  std::string out, err;
};

CommandRun Balance(std::vector<std::string> words, const std::string& assets = kAssets) {
  // The assets folder goes before the command's name and the test's words after it: {"--help"}
  // becomes --assets, the folder, balance, --help.
  std::vector<std::string> args = {"--assets", assets, "balance"};
  args.insert(args.end(), words.begin(), words.end());
  std::ostringstream out, err;
  CommandRun run;
  run.status = RunBalanceCommand(ParseCommandLine(args), out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Splits at newlines and drops them. A final newline adds no empty last line, so the number of
// lines equals the number of records.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(BalanceCommand, ATinyReportHasItsFilesAndTheSameResultsWhateverTheJobs) {
  TestSupport::TempFolder folder;
  const std::string one = folder.File("one"), three = folder.File("three");
  // Two levels, two profiles and two runs make the 8 duels that the checks below count on.
  const std::vector<std::string> words = {"--levels", "2-3", "--profiles", "careful,idle", "--runs", "2", "--seed", "9"};
  std::vector<std::string> withOne = words, withThree = words;
  // The two commands differ only in their jobs and their folder, so any difference between their
  // files comes from one of these.
  withOne.insert(withOne.end(), {"--jobs", "1", "--out", one});
  withThree.insert(withThree.end(), {"--jobs", "3", "--out", three});
  const CommandRun first = Balance(withOne);
  ASSERT_EQ(first.status, 0) << first.err;
  const CommandRun second = Balance(withThree);
  ASSERT_EQ(second.status, 0) << second.err;
  // Not a terminal: a line per level as it is done.
  EXPECT_THAT(first.err, HasSubstr("cardduel balance: level 2 done: "));
  // The count covers the whole command and not the level: each level has 4 duels, so the last one
  // ends at 8/8.
  EXPECT_THAT(first.err, HasSubstr("cardduel balance: level 3 done: 8/8 duels"));

  const std::string results = TestSupport::TempFolder::ReadFile(one + "/results.jsonl");
  // Compared byte for byte, so the lines must keep their order even when three jobs share the
  // duels.
  EXPECT_EQ(results, TestSupport::TempFolder::ReadFile(three + "/results.jsonl"));
  // Level, then profile, then run; every line reads back.
  const std::vector<std::string> lines = Lines(results);
  ASSERT_EQ(lines.size(), 8u);
  const std::pair<int, std::string> order[] = {{2, "careful"}, {2, "careful"}, {2, "idle"}, {2, "idle"},
                                               {3, "careful"}, {3, "careful"}, {3, "idle"}, {3, "idle"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::optional<DuelRecord> record = ReadResultLine(lines[i]);
    ASSERT_TRUE(record) << lines[i];
    EXPECT_EQ(record->level, order[i].first);
    EXPECT_EQ(record->profile, order[i].second);
    EXPECT_EQ(record->run, static_cast<int>(i % 2));
    EXPECT_EQ(record->result.errors, 0u);
    if (record->profile == "idle") {
      EXPECT_EQ(record->result.outcome, DuelOutcome::Lost);
    }
  }
  EXPECT_NE(ReadResultLine(lines[0])->seed, ReadResultLine(lines[1])->seed);

  const std::string report = TestSupport::TempFolder::ReadFile(one + "/report.md");
  // Equal reports also mean that neither the number of jobs nor the output folder may appear in
  // the text.
  EXPECT_EQ(report, TestSupport::TempFolder::ReadFile(three + "/report.md"));
  // The screen is written out although the words above did not give one, while --jobs and --out
  // are left out.
  EXPECT_THAT(report, HasSubstr("`cardduel balance --levels 2-3 --profiles careful,idle --runs 2 --seed 9 --screen 1080x1920`"));
  EXPECT_THAT(report, HasSubstr("![Win rate per level and player](win_rate.svg)"));
  EXPECT_THAT(report, HasSubstr("![Duel length per level and player](duel_length.svg)"));
  EXPECT_THAT(report, HasSubstr("## Level 2\n"));
  EXPECT_THAT(report, HasSubstr("## Level 3\n"));
  EXPECT_THAT(report, HasSubstr("\n| idle | 2 | 0.0 | 0 | – | "));
  for (const char* plot : {"/win_rate.svg", "/duel_length.svg"}) {
    const std::string svg = TestSupport::TempFolder::ReadFile(one + plot);
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the file begins with the tag.
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u) << plot;
    EXPECT_THAT(svg, HasSubstr(">Level 3</text>"));
  }
  EXPECT_EQ(first.out, "wrote " + one + "/report.md (8 duels)\n");
}

// The first duels of the committed report's levels tuned last, played again with its command (a
// duel's seed depends only on its place, so fewer runs play the same first ones): a change to a
// level, a player or the game that moves them shows here until the report is made again.
TEST(BalanceCommand, TheCommittedReportsDuelsComeOutTheSameWhenPlayedAgain) {
  const std::string committed = TestSupport::TempFolder::ReadFile(CARDDUEL_SOURCE_DIR "/docs/balance/results.jsonl");
  const std::string report = TestSupport::TempFolder::ReadFile(CARDDUEL_SOURCE_DIR "/docs/balance/report.md");
  const std::string command =
      "`cardduel balance --levels 1-12 --profiles careful,casual,sloppy,idle --runs 40 --seed 0 --screen 1080x1920`";
  // The replay means something only when the seed, the screen and the profiles agree with the
  // committed report, so another command stops the test here.
  ASSERT_THAT(report, HasSubstr(command)) << "the report is made with the command this test plays again";
  TestSupport::TempFolder folder;
  const std::string out = folder.File("again");
  // Plays 2 levels, 4 profiles and 10 runs, 80 duels, out of the 1920 that the full command makes.
  const CommandRun again = Balance({"--levels", "5,12", "--profiles", "careful,casual,sloppy,idle", "--runs", "10",
                                    "--seed", "0", "--screen", "1080x1920", "--jobs", "4", "--out", out});
  ASSERT_EQ(again.status, 0) << again.err;
  std::vector<std::string> expected;
  for (const std::string& line : Lines(committed)) {
    const std::optional<DuelRecord> record = ReadResultLine(line);
    ASSERT_TRUE(record) << line;
    // Keeps runs 0 to 9 in the committed order, which is the order the replay writes too, so the
    // lines can be compared by index.
    if ((record->level == 5 || record->level == 12) && record->run < 10) expected.push_back(line);
  }
  const std::vector<std::string> played = Lines(TestSupport::TempFolder::ReadFile(out + "/results.jsonl"));
  // Must stop the test on a mismatch, since the loop below indexes both lists by the length of
  // one.
  ASSERT_EQ(played.size(), expected.size());
  for (std::size_t i = 0; i < played.size(); ++i) EXPECT_EQ(played[i], expected[i]);
}

// One command to refuse, with the exact error text expected. The name labels failures and also
// picks out the case that brings its own --out.
struct RefusedCase {
  const char* name;
  std::vector<std::string> words;
  std::string err;
};

TEST(BalanceCommand, RefusesABadCommandWithOneLineAndWritesNothing) {
  TestSupport::TempFolder folder;
  // A copy of the game's assets with one profile that does not fit.
  const std::string assets = folder.File("game");
  std::filesystem::copy(kAssets, assets, std::filesystem::copy_options::recursive);
  // Replaces a good profile in the copy with one whose aimError is below 0. The repository's own
  // assets stay untouched.
  TestSupport::TempFolder::WriteFile(assets + "/players/careful.json", R"({"aimError": -0.1})");
  const std::string aFile = folder.File("a-file");
  TestSupport::TempFolder::WriteFile(aFile, "x");

  // The level cases also fix how missing levels are listed: 1-20 gives the range 13-20, while
  // 19,2,15 drops the existing 2 and sorts the rest to 15,19.
  const RefusedCase cases[] = {
      {"NoSuchLevels", {"--levels", "1-20"},
       "cardduel balance: --levels: the game has levels 1-12; there is no level 13-20\n"},
      {"NoSuchLevel", {"--levels", "19,2,15"}, "cardduel balance: --levels: the game has levels 1-12; there is no level 15,19\n"},
      {"NoSuchProfile", {"--profiles", "idle,nobody"},
       "cardduel balance: --profiles: no player profile \"nobody\" (there is no game/players/nobody.json)\n"},
      {"BadProfile", {"--profiles", "careful"},
       "cardduel balance: game/players/careful.json: /aimError: expected a number from 0 to 1, not the number "
       "-0.1\n"},
      {"BadRuns", {"--runs", "many"},
       "cardduel balance: --runs needs a whole number of duels from 1 to 100000, got 'many' (cardduel balance "
       "--help)\n"},
      {"OutIsAFile", {"--levels", "1", "--profiles", "idle", "--out", aFile},
       "cardduel balance: --out: " + aFile + " is there and is not a folder\n"},
  };
  const std::string out = folder.File("report");
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> words = c.words;
    // The case with a file as its output already has an --out; the others share one folder that
    // must never appear.
    if (std::string(c.name) != "OutIsAFile") words.insert(words.end(), {"--out", out});
    const CommandRun run = Balance(words, assets);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // Checked after each case, so the trace names the first command that created the folder.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  EXPECT_EQ(TestSupport::TempFolder::ReadFile(aFile), "x");
}

TEST(BalanceCommand, HelpPrintsTheUsage) {
  const CommandRun run = Balance({"--help"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: cardduel balance ", 0), 0u);
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace App
