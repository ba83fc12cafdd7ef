#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace App {

// `cardduel headless ...`; returns the exit status.
int RunHeadlessCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
