#pragma once

#include <ostream>
#include <string_view>

#include "app/command_line.h"

namespace App {

inline constexpr std::string_view kDemoUsage =
    "usage: cardduel demo\n"
    "  Runs a scene of a few objects for two seconds of game time without a window and prints where\n"
    "  they are every half second: the engine alone, without the game.\n";

// `cardduel demo`: the demo, its help, or exit status 2 for any other word.
int RunDemoCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

// A short run of the engine without a window: a scene of a few objects ticking for a couple of
// seconds of game time, reported as it goes. Returns the exit status.
int RunHeadlessDemo(std::ostream& out, double gameSeconds = 2.0);

}  // namespace App
