#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

struct Closed {
  bool ended = false;  // by itself within five seconds of being closed; else it was killed
  int code = -1;       // its exit status; -1 when a signal ended it
};

// Closes a program the test started with fork, as the window's close button does (SDL turns the
// termination signal into the same quit), and waits up to five seconds for it to end.
inline Closed CloseProgram(pid_t child) {
  kill(child, SIGTERM);
  int status = 0;
  pid_t ended = 0;
  for (int waited = 0; waited < 100 && ended == 0; ++waited) {
    usleep(50 * 1000);
    ended = waitpid(child, &status, WNOHANG);
  }
  Closed closed;
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return closed;
  }
  closed.ended = true;
  closed.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return closed;
}

}  // namespace TestSupport
