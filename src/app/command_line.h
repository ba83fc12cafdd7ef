#pragma once

#include <optional>
#include <string>
#include <vector>

namespace App {

// The program's command line: options anywhere before the command's own words, then a command
// and its words.
struct CommandLine {
  std::optional<std::string> savePath;  // --save PATH
  std::optional<std::string> assetRoot; // --assets DIR
  bool help = false;
  std::string command;                  // empty: none given
  std::vector<std::string> words;       // what follows the command
  std::string error;                    // set when the line could not be read
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The asset root: the --assets option, else $CARDDUEL_ASSETS, else the assets/ folder of the
// source tree this program was built from, else ./assets.
std::string ResolveAssetRoot(const std::optional<std::string>& option);

inline constexpr const char* kUsage =
    "usage: cardduel [--assets DIR] [--save PATH] [COMMAND [WORDS...]]\n"
    "commands:\n"
    "  (no command)      play the game in a window (the same as play)\n"
    "  play ...          play in a window, or write a screenshot (cardduel play --help)\n"
    "  demo              run a short headless demo of the engine\n"
    "  headless ...      run the game without a window (cardduel headless --help)\n"
    "  balance ...       play many duels with model players and write a report (cardduel balance --help)\n"
    "  validate [DIR]    check every data asset, template and scene of an asset root\n"
    "  types [NAME]      list the types authored files can use, with fields and operations\n"
    "  save COMMAND ...  read or change the save data: list, get KEY, set KEY VALUE,\n"
    "                    delete KEY, reset (cardduel save --help)\n"
    "options, before or after the command, with the value as the next word or after '=':\n"
    "  --assets DIR      asset root (default: $CARDDUEL_ASSETS, else the project's assets/)\n"
    "  --save PATH       save file (default: $CARDDUEL_SAVE, else $XDG_DATA_HOME/cardduel/save.db\n"
    "                    or ~/.local/share/cardduel/save.db; headless plays on one in memory)\n"
    "  -h, --help        show this text; after a command, that command's help\n";

// Runs the program; returns its exit status.
int Main(const std::vector<std::string>& args);

}  // namespace App
