#pragma once

#include <iosfwd>
#include <string_view>

#include "app/command_line.h"

namespace App {

inline constexpr std::string_view kTypesUsage =
    "usage: cardduel types [NAME]\n"
    "  Prints every type and enum authored files can use (docs/types.md is this list), or the one\n"
    "  called NAME, with fields, defaults and operations.\n";

// `cardduel types ...`. Returns 0 after printing, 1 for an unknown name, 2 for a usage error.
int RunTypesCommand(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace App
