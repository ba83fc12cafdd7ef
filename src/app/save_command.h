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

// Runs `cardduel save ...` on the save file at `path`; `args` are the words after "save".
// The words are checked in full before the file is touched. list and get only read it: a missing
// file is an empty save, and nothing is created, moved aside or converted. set, delete and reset
// open it as the game does (creating it, or moving a corrupt file aside first).
// Returns 0 on success, 1 when the command could not be carried out (missing key, save file
// unusable or a failed write), 2 for a usage error.
int RunSaveCommand(const std::vector<std::string>& args, const std::string& path, std::ostream& out,
                   std::ostream& err);

// The same on a store that is already open.
int RunSaveCommand(const std::vector<std::string>& args, Engine::SaveStore& store, std::ostream& out,
                   std::ostream& err);

}  // namespace App
