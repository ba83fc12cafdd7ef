#pragma once

#include <iosfwd>

#include "app/command_line.h"

namespace App {

// `cardduel types ...`; returns the exit status.
int RunTypesCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
