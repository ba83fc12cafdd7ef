#pragma once

#include <functional>
#include <iosfwd>

#include "app/command_line.h"

namespace Engine {
class Runtime;
}

namespace App {

// Called once the start scene has loaded, before the first frame: a caller running the game
// in-process (a benchmark) hooks its own work into the frame loop there.
using HeadlessRunStarted = std::function<void(Engine::Runtime& runtime)>;

// `cardduel headless ...`; returns the exit status.
int RunHeadlessCommand(const CommandLine& line, std::ostream& out, std::ostream& err,
                       const HeadlessRunStarted& onStarted = {});

}  // namespace App
