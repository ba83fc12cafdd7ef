#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace App {

// `cardduel balance ...`; returns the exit status. Progress goes to `err`: a line that updates
// itself when `err` is a terminal, else a line per finished level.
int RunBalanceCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
