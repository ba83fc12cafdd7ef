#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/command_line.h"
#include "app/demo.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

TEST(CommandLineParsing, OptionsCommandsAndErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string command;
    std::optional<std::string> savePath;
    std::vector<std::string> words;
    std::string error;
  };
  const Case cases[] = {
      {{}, "", std::nullopt, {}, ""},
      {{"--save", "/tmp/a.db", "save", "list"}, "save", "/tmp/a.db", {"list"}, ""},
      {{"save", "set", "coins", "5", "--save=/tmp/b.db"}, "save", "/tmp/b.db", {"set", "coins", "5"}, ""},
      {{"save", "set", "x", "-3"}, "save", std::nullopt, {"set", "x", "-3"}, ""},
      {{"--save"}, "", std::nullopt, {}, "--save needs a path"},
      {{"--save="}, "", std::string(), {}, "--save needs a path"},
      {{"--fullscreen"}, "", std::nullopt, {}, "unknown option --fullscreen"},
  };
  for (const Case& c : cases) {
    const App::CommandLine line = App::ParseCommandLine(c.args);
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(line.error, c.error);
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(line.savePath, c.savePath);
    EXPECT_THAT(line.words, ElementsAreArray(c.words));
  }
}

TEST(HeadlessDemo, RunsAndSaysSo) {
  std::ostringstream out;
  EXPECT_EQ(App::RunHeadlessDemo(out, 1.0), 0);
  EXPECT_THAT(out.str(), HasSubstr("headless demo"));
  EXPECT_THAT(out.str(), HasSubstr("Card3"));
  EXPECT_THAT(out.str(), HasSubstr("fixed steps"));
}

}  // namespace
