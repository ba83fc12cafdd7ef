/*
 * Checks which path ResolveSavePath picks for the save file from an explicit option and three
 * environment variables. The environment is passed in as a lookup function, so the cases read a
 * map and never the real process environment. The order is the option, CARDDUEL_SAVE,
 * XDG_DATA_HOME and then HOME, with an empty path when none is usable.
 */
#include "platform/store/save_location.h"

#include <gtest/gtest.h>

#include <map>

namespace Engine {
namespace {

struct LocationCase {
  const char* name;
  std::optional<std::string> option;
  std::map<std::string, std::string> environment;
  std::string expected;
};
// Lets GoogleTest print a case by its name in messages.
void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }

class ResolveSavePathTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ResolveSavePathTest, PicksTheFirstUsableSource) {
  const LocationCase& c = GetParam();
  // Returns null for an unset variable, as getenv does, and an empty string for one set to
  // nothing. The pointer belongs to the case's map, which outlives the call.
  const EnvironmentLookup lookup = [&](const char* name) -> const char* {
    auto found = c.environment.find(name);
    return found == c.environment.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(ResolveSavePath(c.option, lookup), c.expected);
}

// All three variables are set, so the result depends on precedence alone.
const std::map<std::string, std::string> kEverything = {
    {"CARDDUEL_SAVE", "/env/save.db"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ann"}};

// Unusable sources are passed over: a relative XDG_DATA_HOME such as "data" leads on to HOME.
// "/xdg" and "/xdg/" give the same path.
INSTANTIATE_TEST_SUITE_P(
    Sources, ResolveSavePathTest,
    ::testing::Values(
        LocationCase{"OptionWins", "given.db", kEverything, "given.db"},
        LocationCase{"EnvironmentVariable", std::nullopt, kEverything, "/env/save.db"},
        LocationCase{"EmptyOptionIsIgnored", "", kEverything, "/env/save.db"},
        LocationCase{"XdgDataHome", std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/ann"}},
                     "/xdg/cardduel/save.db"},
        LocationCase{"XdgDataHomeWithTrailingSlash", std::nullopt, {{"XDG_DATA_HOME", "/xdg/"}},
                     "/xdg/cardduel/save.db"},
        LocationCase{"EmptyEnvironmentVariableIsIgnored", std::nullopt,
                     {{"CARDDUEL_SAVE", ""}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/cardduel/save.db"},
        LocationCase{"RelativeXdgDataHomeIsIgnored", std::nullopt,
                     {{"XDG_DATA_HOME", "data"}, {"HOME", "/home/ann"}},
                     "/home/ann/.local/share/cardduel/save.db"},
        LocationCase{"EmptyXdgDataHomeIsIgnored", std::nullopt,
                     {{"XDG_DATA_HOME", ""}, {"HOME", "/home/ann"}},
                     "/home/ann/.local/share/cardduel/save.db"},
        LocationCase{"Home", std::nullopt, {{"HOME", "/home/ann"}}, "/home/ann/.local/share/cardduel/save.db"},
        LocationCase{"NothingSet", std::nullopt, {}, ""}),
    [](const auto& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace Engine
