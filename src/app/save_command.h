#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class SaveStore;
}

namespace App {

inline constexpr std::string_view kSaveUsage =
    "usage: cardduel [--save PATH] save COMMAND\n"
    "  list               print every key and its value\n"
    "  get KEY            print the value of KEY\n"
    "  set KEY VALUE      store the whole number VALUE under KEY\n"
    "  delete KEY         remove KEY\n"
    "  reset              remove every key, printing what was removed\n";

// Runs `cardduel save ...`; `args` are the words after "save".
// Returns 0 on success, 1 when the command could not be carried out (missing key, save file
// unusable or a failed write), 2 for a usage error.
int RunSaveCommand(const std::vector<std::string>& args, Engine::SaveStore& store, std::ostream& out,
                   std::ostream& err);

}  // namespace App
