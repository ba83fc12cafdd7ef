#pragma once

#include <ostream>

namespace App {

// A short run of the engine without a window: a scene of a few objects ticking for a couple of
// seconds of game time, reported as it goes. Returns the exit status.
int RunHeadlessDemo(std::ostream& out, double gameSeconds = 2.0);

}  // namespace App
