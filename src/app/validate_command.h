#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace App {

// `cardduel validate ...`; returns the exit status.
int RunValidateCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
