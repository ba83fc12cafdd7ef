/*
 * Splits the program's arguments into its own options, a command and that command's words, then
 * runs the command. The parser prints nothing: what is wrong goes into the error of the
 * CommandLine it returns, and Main looks at that first, then at help, then at the command. Words
 * after the command are passed on unjudged, once the program's own options have been taken out of
 * them. Exit status 2 means the line could not be used; a command that runs gives its own status.
 */
#include "app/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/balance_command.h"
#include "app/demo.h"
#include "app/headless_command.h"
#include "app/play_command.h"
#include "app/save_command.h"
#include "app/types_command.h"
#include "app/validate_command.h"
#include "platform/store/save_location.h"
#include "platform/store/save_store.h"

namespace App {

namespace {

// The program's own options, read before and after the command alike.
struct ProgramOption {
  const char* name;
  const char* value;  // what the value is, for the message when it is missing
  std::optional<std::string> CommandLine::*slot;
};
constexpr ProgramOption kProgramOptions[] = {
    {"--save", "a path", &CommandLine::savePath},
    {"--assets", "a folder", &CommandLine::assetRoot},
};

}  // namespace

// Stops at the first mistake. For example, `headless --seed=3 --save a.db` gives the command
// headless, the words {--seed=3} and the savePath a.db.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const ProgramOption* option = nullptr;
    std::optional<std::string> value;
    for (const ProgramOption& known : kProgramOptions) {
      const std::string name = known.name;
      if (arg == name) {
        option = &known;
        // A following option is not taken as the value: `--save --trace x` lacks the path.
        if (i + 1 < args.size() && !args[i + 1].starts_with("--")) value = args[++i];
      } else if (arg.starts_with(name + "=")) {
        // The = is part of the match, so `--saves=x` is not read as --save.
        option = &known;
        value = arg.substr(name.size() + 1);
      }
      if (option) break;
    }
    if (option) {
      // Both `--save=` and an empty next word end here, so a stored path is never empty.
      if (!value || value->empty()) {
        line.error = std::string(option->name) + " needs " + option->value;
        return line;
      }
      // An option given twice keeps its last value.
      line.*(option->slot) = std::move(*value);
    } else if (!line.command.empty()) {
      line.words.push_back(arg);  // everything else after the command is the command's
    } else if (IsPlayOption(arg)) {
      // Play's own options before any command: `cardduel --fullscreen` plays in full screen.
      line.command = "play";
      line.words.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      // Reading goes on, so a mistake later in the line is reported instead of the help.
      line.help = true;
    } else if (arg.starts_with("-")) {
      line.error = "unknown option " + arg;
      return line;
    } else {
      line.command = arg;
    }
  }
  return line;
}

std::string ResolveAssetRoot(const std::optional<std::string>& option) {
  if (option) return *option;
  // A variable set to nothing counts as unset.
  if (const char* fromEnvironment = std::getenv("CARDDUEL_ASSETS"); fromEnvironment && *fromEnvironment) {
    return fromEnvironment;
  }
#ifdef CARDDUEL_SOURCE_ASSETS
  // With an error code the check does not throw; a folder that cannot be examined counts as
  // absent.
  std::error_code ec;
  if (std::filesystem::is_directory(CARDDUEL_SOURCE_ASSETS, ec)) return CARDDUEL_SOURCE_ASSETS;
#endif
  return "assets";
}

int Main(const std::vector<std::string>& args) {
  const CommandLine line = ParseCommandLine(args);
  if (!line.error.empty()) {
    std::cerr << "cardduel: " << line.error << "\n" << kUsage;
    return 2;
  }
  if (line.help) {
    std::cout << kUsage;
    return 0;
  }
  if (line.command == "save") {
    // No words is a mistake (standard error, status 2), while asking for help is not (standard
    // output, status 0).
    if (line.words.empty() || line.words.front() == "--help") {
      (line.words.empty() ? std::cerr : std::cout) << kSaveUsage;
      return line.words.empty() ? 2 : 0;
    }
    return RunSaveCommand(line.words, Engine::ResolveSavePath(line.savePath), std::cout, std::cerr);
  }
  if (line.command.empty() || line.command == "play") return RunPlayCommand(line, std::cout, std::cerr);
  if (line.command == "demo") return RunDemoCommand(line, std::cout, std::cerr);
  if (line.command == "headless") return RunHeadlessCommand(line, std::cout, std::cerr);
  if (line.command == "balance") return RunBalanceCommand(line, std::cout, std::cerr);
  if (line.command == "validate") return RunValidateCommand(line, std::cout, std::cerr);
  if (line.command == "types") return RunTypesCommand(line, std::cout, std::cerr);
  std::cerr << "cardduel: unknown command '" << line.command << "'\n" << kUsage;
  return 2;
}

}  // namespace App
