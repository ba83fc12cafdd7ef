// The repository's own authored files, held against the real program with every type it
// registers.
#include <cstdlib>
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
  FILE* pipe = popen(("'" + std::string(program) + "' " + arguments).c_str(), "r");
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

}  // namespace
