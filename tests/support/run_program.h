#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace TestSupport {

struct ProgramRun {
  int code = -1;  // the exit status; -1 when the program could not start or did not end by itself
  std::string out;
};

// Where the program's standard error goes: into ProgramRun::out, or to the test's own log.
enum class Errors { InOutput, ToLog };

// Runs the cardduel program built with the tests (ctest names it in CARDDUEL_BIN) through the
// shell. `arguments` follow the program and `before` goes ahead of it ("cd DIR &&", variables for
// it), both as the shell reads them.
inline ProgramRun RunProgram(const std::string& arguments, Errors errors = Errors::InOutput,
                             const std::string& before = "") {
  ProgramRun run;
  const char* program = std::getenv("CARDDUEL_BIN");
  if (!program || !*program) {
    ADD_FAILURE() << "CARDDUEL_BIN is not set; run the tests through ctest";
    return run;
  }
  std::string command = before;
  if (!command.empty()) command += ' ';
  command.append("'").append(program).append("' ").append(arguments);
  if (errors == Errors::InOutput) command += " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ADD_FAILURE() << "could not start " << program;
    return run;
  }
  char chunk[4096];
  for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.out.append(chunk, got);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace TestSupport
