/*
 * Runs the validate command in process against three temporary asset roots and compares its exit
 * code, output and error text with a table of cases. The cases name their roots by placeholder
 * words, because the folders' paths exist only once the fixture is built; the test body swaps the
 * paths in just before the arguments are parsed.
 */
#include "app/validate_command.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct CommandCase {
  const char* name;
  std::vector<std::string> args;  // "GOOD", "BAD" and "PLAYERS" stand for the roots' paths
  int code;
  std::string out;  // exact
  std::string err;  // a part of it; empty: nothing
};
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CommandCase.
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ValidateCommandTest : public ::testing::TestWithParam<CommandCase> {
protected:
  ValidateCommandTest() {
    // The roots share one minimal project that passes, so a reported problem can only come from
    // the files added below.
    for (const TestSupport::TempFolder* root : {&good, &bad, &players}) {
      root->Write("project.json", R"({"scenes": ["Game"]})");
      root->Write("scenes/Game.json", R"({"objects": [{"id": "world"}]})");
    }
    // Two problems in one file: an unknown field in object 0 and, in object 1, a parent whose id
    // the file lacks. They give the two lines of kProblems and the count "2 problems in 1 file".
    bad.Write("scenes/Level1.json", R"({"objects": [{"id": "world", "colour": 1}, {"id": "sun", "parent": "#sky"}]})");
    players.Write("players/steady.json", R"({"swipeInterval": 1.5})");
    players.Write("players/wild.json", R"({"aimError": 3})");
  }
  TestSupport::TempFolder good;
  TestSupport::TempFolder bad;
  TestSupport::TempFolder players;  // a good game with one model player that does not fit
};

TEST_P(ValidateCommandTest, Runs) {
  const CommandCase& c = GetParam();
  std::vector<std::string> args = c.args;
  for (std::string& arg : args) {
    if (arg == "GOOD") arg = good.Root().string();
    if (arg == "BAD") arg = bad.Root().string();
    if (arg == "PLAYERS") arg = players.Root().string();
  }
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunValidateCommand(ParseCommandLine(args), out, err), c.code);
  // This value is a marker, not expected output: the case fixes the file and the field but leaves
  // the wording of the message open.
  if (c.out == "PLAYERS_PROBLEM") {
    EXPECT_THAT(out.str(), ::testing::MatchesRegex(".*players/wild.json: /aimError: .*\n"));
  } else {
    EXPECT_EQ(out.str(), c.out);
  }
  // HasSubstr with an empty string matches everything, so a case that expects silence needs its
  // own exact comparison.
  if (c.err.empty()) {
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_THAT(err.str(), HasSubstr(c.err));
  }
}

const std::string kNoProblems = "checked 0 data assets, 0 templates and 1 scene: no problems\n";
const std::string kProblems =
    "assets/scenes/Level1.json: /objects/0/colour: unknown field of a scene object\n"
    "assets/scenes/Level1.json: /objects/1/parent: no object with id \"sky\" in this file\n";

// Exit code 0 means no problems or help, 1 means problems or a missing folder, 2 means wrong
// arguments. The names become parts of test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateCommandTest,
    ::testing::Values(
        CommandCase{"CleanRoot", {"validate", "GOOD"}, 0, kNoProblems, ""},
        CommandCase{"EveryProblemOnItsOwnLine", {"validate", "BAD"}, 1, kProblems, "cardduel: 2 problems in 1 file\n"},
        CommandCase{"ModelPlayersAreCheckedToo", {"validate", "PLAYERS"}, 1, "PLAYERS_PROBLEM", "1 problem in 1 file\n"},
        CommandCase{"RootFromTheOption", {"--assets", "BAD", "validate"}, 1, kProblems, "2 problems"},
        CommandCase{"PositionalRootWinsOverTheOption", {"--assets", "BAD", "validate", "GOOD"}, 0, kNoProblems, ""},
        CommandCase{"MissingFolder",
                    {"validate", "/nonexistent/cardduel-assets"},
                    1,
                    "",
                    "no asset folder at /nonexistent/cardduel-assets"},
        CommandCase{"TwoFolders", {"validate", "GOOD", "BAD"}, 2, "", "at most one asset folder"},
        CommandCase{"UnknownOption", {"validate", "--bogus"}, 2, "", "cardduel validate: unknown option --bogus\n"},
        CommandCase{"UnknownOptionAfterAFolder", {"validate", "GOOD", "-q"}, 2, "", "unknown option -q\n"},
        CommandCase{"Help", {"validate", "--help"}, 0, std::string(kValidateUsage), ""},
        CommandCase{"HelpAfterAFolder", {"validate", "GOOD", "-h"}, 0, std::string(kValidateUsage), ""}),
    [](const ::testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace App
