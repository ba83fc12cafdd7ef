#pragma once

#include <iosfwd>
#include <string_view>

#include "app/command_line.h"

namespace App {

inline constexpr std::string_view kValidateUsage =
    "usage: cardduel [--assets DIR] validate [DIR]\n"
    "  Checks every data asset, template and scene of an asset root (DIR, else --assets, else the\n"
    "  default root) without running any of it, and prints every problem on its own line.\n";

// `cardduel validate ...`. Returns 0 when nothing is wrong (after a one-line summary), 1 when
// anything is (one line per problem on `out`) or the folder is missing, 2 for a usage error.
int RunValidateCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
