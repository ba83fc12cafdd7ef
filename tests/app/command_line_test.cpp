/*
 * Checks the command line at two levels. ParseCommandLine and the demo functions are called
 * directly, with string streams to catch their output, while RunProgram starts the program itself
 * to see its exit code and what it prints. The help text is held against both, so an option or
 * command it names has to be one that really works. One test changes the environment of the whole
 * test process for a moment and has to put it back.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/demo.h"
#include "support/run_program.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using TestSupport::ProgramRun;
using TestSupport::RunProgram;

namespace {

TEST(CommandLineParsing, OptionsCommandsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::optional<std::string> savePath;
    std::optional<std::string> assetRoot;
    std::vector<std::string> words;
    std::string error;
  };
  // --save and --assets are taken out wherever they stand, and the other words stay in order
  // behind the command. So "headless --assets a --seed 3 --save s.db" leaves only --seed and 3 for
  // the headless command to read itself. A word such as -3 is kept as a value and not refused as
  // an option.
  const Case cases[] = {
      {{}, "", std::nullopt, std::nullopt, {}, ""},
      {{"--save", "/tmp/a.db", "save", "list"}, "save", "/tmp/a.db", std::nullopt, {"list"}, ""},
      {{"save", "set", "coins", "5", "--save=/tmp/b.db"}, "save", "/tmp/b.db", std::nullopt, {"set", "coins", "5"}, ""},
      {{"save", "set", "x", "-3"}, "save", std::nullopt, std::nullopt, {"set", "x", "-3"}, ""},
      {{"headless", "--assets", "a", "--seed", "3", "--save", "s.db"}, "headless", "s.db", "a", {"--seed", "3"}, ""},
      {{"--assets=a", "validate", "b"}, "validate", std::nullopt, "a", {"b"}, ""},
      // A missing value is said so wherever the option stands, also when another option follows.
      {{"--save"}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"--save="}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"--save", "--help"}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"headless", "--save"}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"headless", "--save", "--trace", "t.jsonl"}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"save", "list", "--save="}, "", std::nullopt, std::nullopt, {}, "--save needs a path"},
      {{"--assets"}, "", std::nullopt, std::nullopt, {}, "--assets needs a folder"},
      {{"validate", "--assets"}, "", std::nullopt, std::nullopt, {}, "--assets needs a folder"},
      {{"headless", "--assets=", "--frames", "1"}, "", std::nullopt, std::nullopt, {}, "--assets needs a folder"},
      // The window's options before any command play in the window.
      {{"--fullscreen"}, "play", std::nullopt, std::nullopt, {"--fullscreen"}, ""},
      {{"--window", "800x600", "--save", "s.db"}, "play", "s.db", std::nullopt, {"--window", "800x600"}, ""},
      {{"--bogus"}, "", std::nullopt, std::nullopt, {}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    const App::CommandLine line = App::ParseCommandLine(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(line.error, c.error);
    // After an error only the message counts. Rows such as "headless --save" list an empty
    // command, but that is not compared, so nothing here promises what the other fields hold.
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.savePath, c.savePath);
    EXPECT_EQ(line.assetRoot, c.assetRoot);
    EXPECT_THAT(line.words, ElementsAreArray(c.words));
  }
}

TEST(ProgramHelp, NamesEveryCommandAndOptionWithItsValue) {
  const std::string usage = App::kUsage;
  // The usage line is everything before the first line break. It is searched separately because an
  // option could be in the list below and still be missing there.
  const std::string usageLine = usage.substr(0, usage.find('\n'));
  // Each program option, as the usage line and the option list show it, and read with a value.
  for (const char* option : {"--assets DIR", "--save PATH"}) {
    SCOPED_TRACE(option);
    EXPECT_THAT(usageLine, HasSubstr(std::string("[") + option + "]"));
    // The line break and two blanks in front tie the match to the start of a list entry, so a
    // mention in the middle of a sentence does not count.
    EXPECT_THAT(usage, HasSubstr(std::string("\n  ") + option + " "));
    // "--assets DIR" is cut at its first blank to "--assets", which is then parsed with "x" as its
    // value.
    const std::string name = std::string(option).substr(0, std::string(option).find(' '));
    EXPECT_EQ(App::ParseCommandLine({name, "x"}).error, "") << "the help names an option the program does not read";
  }
  EXPECT_THAT(usage, HasSubstr("\n  -h, --help "));

  // Each command is in the list, and the program knows it: its help is not "unknown command".
  for (const char* command : {"play", "demo", "headless", "balance", "validate", "types", "save"}) {
    SCOPED_TRACE(command);
    EXPECT_THAT(usage, HasSubstr(std::string("\n  ") + command + " "));
    // Asking for help gets an answer from the command without playing a duel or opening a window.
    const ProgramRun help = RunProgram(std::string(command) + " --help");
    EXPECT_EQ(help.code, 0) << help.out;
    EXPECT_THAT(help.out, StartsWith(std::string("usage: cardduel")));
  }
  const ProgramRun unknown = RunProgram("duel");
  // The exit codes differ by cause: 0 for help, 2 for words the program cannot use, and 1 below
  // for a run that finds no display.
  EXPECT_EQ(unknown.code, 2);
  EXPECT_THAT(unknown.out, StartsWith("cardduel: unknown command 'duel'"));

  // Without a command the program plays in a window; with no display it says so in one line and
  // points to the headless runner.
  EXPECT_THAT(usage, HasSubstr("(no command)      play the game in a window"));
  std::vector<std::pair<std::string, std::string>> displays;
  // The started program inherits this process's environment, so the variables are removed here.
  // SDL_VIDEODRIVER goes too, since it could select a driver that needs no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    // The value is copied into a string before unsetenv, because the pointer from getenv may no
    // longer hold afterwards. A variable that was not set is not noted, so it stays unset later.
    if (const char* value = std::getenv(name)) displays.emplace_back(name, value);
    unsetenv(name);
  }
  const ProgramRun bare = RunProgram("");
  // Restored straight after the run and before the checks, since later tests in this process would
  // otherwise find no display either.
  for (const auto& [name, value] : displays) setenv(name.c_str(), value.c_str(), 1);
  EXPECT_EQ(bare.code, 1) << bare.out;
  EXPECT_THAT(bare.out, StartsWith("cardduel: no display"));
  EXPECT_THAT(bare.out, HasSubstr("`cardduel headless`"));
  // Exactly one line break means the message is a single finished line.
  EXPECT_EQ(std::count(bare.out.begin(), bare.out.end(), '\n'), 1) << bare.out;
}

TEST(DemoCommand, RunsOnlyWithoutWords) {
  // Output is compared whole and errors only by their start, so a row need not repeat the usage
  // text that follows. The row with both --help and --bogus shows that an unknown option wins over
  // a request for help.
  const struct {
    std::vector<std::string> args;
    int code;
    std::string out;  // exact
    std::string err;  // start of it; empty: nothing
  } cases[] = {
      {{"demo", "--help"}, 0, std::string(App::kDemoUsage), ""},
      {{"demo", "-h"}, 0, std::string(App::kDemoUsage), ""},
      {{"demo", "--bogus"}, 2, "", "cardduel demo: unknown option --bogus\nusage: cardduel demo\n"},
      {{"demo", "--help", "--bogus"}, 2, "", "cardduel demo: unknown option --bogus\n"},
      {{"demo", "extra"}, 2, "", "cardduel demo: unexpected argument 'extra'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(App::RunDemoCommand(App::ParseCommandLine(c.args), out, err), c.code);
    EXPECT_EQ(out.str(), c.out) << "a refused demo runs nothing";
    // Every text starts with an empty string, so StartsWith would pass whatever was printed. Rows
    // that expect no error need this exact comparison.
    if (c.err.empty()) {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_THAT(err.str(), StartsWith(c.err));
    }
  }
}

TEST(HeadlessDemo, RunsAndSaysSo) {
  std::ostringstream out;
  EXPECT_EQ(App::RunHeadlessDemo(out, 1.0), 0);
  // Only fragments are looked for, which leaves the rest of the demo's wording and its numbers
  // free to change.
  EXPECT_THAT(out.str(), HasSubstr("headless demo"));
  EXPECT_THAT(out.str(), HasSubstr("Card3"));
  EXPECT_THAT(out.str(), HasSubstr("fixed steps"));
}

}  // namespace
