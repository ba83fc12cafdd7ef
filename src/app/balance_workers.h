#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace App {

// Runs `count` jobs, each in a process of its own forked from this one, at most `jobs` at once.
// A fork starts from what this process has loaded (the assets) and leaves it untouched for the
// next job: the engine's per-run state lives in process-wide globals (the trace, the random
// generator, the screen), so processes rather than threads keep duels apart, and every job
// starts from the same state whichever worker runs it.
//
// This process must not have started threads of its own. `job` runs in the child and returns the
// text it hands back; `onDone` runs here as each job's text arrives, in the order they finish.
// The texts come back by index. False, with the reason in `error`, when a process could not be
// started or a job died without handing its text back.
bool RunInWorkers(std::size_t count, int jobs, const std::function<std::string(std::size_t index)>& job,
                  const std::function<void(std::size_t index)>& onDone, std::vector<std::string>& texts,
                  std::string& error);

}  // namespace App
