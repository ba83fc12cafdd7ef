/*
 * Runs the types command in process, with string streams for its two outputs, and checks exit code
 * and text for one command line per case. Code 0 goes with a listing or the help, 1 with a name
 * that matches nothing and 2 with a misused command line. The arguments begin at the command's
 * name, with no program name before it.
 */
#include "app/types_command.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace App {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int code;
  std::string outStart;  // empty: nothing
  std::string err;       // a part of it; empty: nothing
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class TypesCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(TypesCommandTest, Runs) {
  const CommandCase& c = GetParam();
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunTypesCommand(ParseCommandLine(c.args), out, err), c.code);
  // An empty expectation is compared exactly, because StartsWith of an empty string would match
  // whatever was printed. The same goes for HasSubstr below.
  if (c.outStart.empty()) {
    EXPECT_EQ(out.str(), "");
  } else {
    EXPECT_THAT(out.str(), StartsWith(c.outStart));
  }
  if (c.err.empty()) {
    EXPECT_EQ(err.str(), "");
  } else {
    EXPECT_THAT(err.str(), HasSubstr(c.err));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypesCommandTest,
    ::testing::Values(CommandCase{"Everything", {"types"}, 0, "# Types\n\n", ""},
                      CommandCase{"OneType", {"types", "Transform"}, 0, "## Transform\n\nEngine type, based on", ""},
                      CommandCase{"UnknownName", {"types", "Nothing"}, 1, "", "no type or enum named \"Nothing\""},
                      CommandCase{"TwoNames", {"types", "Transform", "Component"}, 2, "", "at most one type name"},
                      CommandCase{"UnknownOption", {"types", "--all"}, 2, "", "cardduel types: unknown option --all\n"},
                      CommandCase{"Help", {"types", "--help"}, 0, std::string(kTypesUsage), ""}),
    [](const ::testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace App
