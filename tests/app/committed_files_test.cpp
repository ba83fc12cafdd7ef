// The repository's own authored files, held against the real program with every type it
// registers.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

namespace {

using ::testing::StartsWith;

struct ProgramRun {
  int code = -1;
  std::string out;
};

// Runs the cardduel program built with the tests; standard error is left to the test's log.
ProgramRun RunProgram(const std::string& arguments) {
  const char* program = std::getenv("CARDDUEL_BIN");
  if (!program || !*program) {
    ADD_FAILURE() << "CARDDUEL_BIN is not set; run the tests through ctest";
    return {};
  }
  ProgramRun run;
  std::string command = "'";
  command.append(program).append("' ").append(arguments);
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "could not start " << program;
    return run;
  }
  char chunk[4096];
  std::size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0) run.out.append(chunk, got);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(CommittedFiles, AssetsValidate) {
  const ProgramRun run = RunProgram("validate '" CARDDUEL_SOURCE_DIR "/assets'");
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_THAT(run.out, StartsWith("checked "));
}

// The reference lists what the program registers, so it grows as game types are added.
TEST(CommittedFiles, TypeReferenceIsUpToDate) {
  const ProgramRun run = RunProgram("types");
  ASSERT_EQ(run.code, 0);
  std::ifstream file(CARDDUEL_SOURCE_DIR "/docs/types.md", std::ios::binary);
  std::stringstream committed;
  committed << file.rdbuf();
  if (run.out == committed.str()) return;

  std::istringstream expected(run.out);
  std::istringstream actual(committed.str());
  std::string expectedLine;
  std::string actualLine;
  int line = 1;
  while (std::getline(expected, expectedLine) && std::getline(actual, actualLine) && expectedLine == actualLine) ++line;
  ADD_FAILURE() << "docs/types.md is not the list of the types this program registers (first difference at line "
                << line << "). Regenerate it from the source folder with\n"
                << "  cmake --build --preset asan && build/asan/cardduel types > docs/types.md";
}

}  // namespace
