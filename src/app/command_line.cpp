#include "app/command_line.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/demo.h"
#include "app/headless_command.h"
#include "app/save_command.h"
#include "app/types_command.h"
#include "app/validate_command.h"
#include "platform/store/save_location.h"
#include "platform/store/save_store.h"

namespace App {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!line.command.empty()) {
      // The program's own options may also follow the command; everything else is the command's.
      if (arg == "--save" && i + 1 < args.size()) {
        line.savePath = args[++i];
      } else if (arg.starts_with("--save=")) {
        line.savePath = arg.substr(7);
      } else if (arg == "--assets" && i + 1 < args.size()) {
        line.assetRoot = args[++i];
      } else if (arg.starts_with("--assets=")) {
        line.assetRoot = arg.substr(9);
      } else {
        line.words.push_back(arg);
      }
      continue;
    }
    if (arg == "--save") {
      if (i + 1 >= args.size()) {
        line.error = "--save needs a path";
        return line;
      }
      line.savePath = args[++i];
    } else if (arg.starts_with("--save=")) {
      line.savePath = arg.substr(7);
    } else if (arg == "--assets") {
      if (i + 1 >= args.size()) {
        line.error = "--assets needs a folder";
        return line;
      }
      line.assetRoot = args[++i];
    } else if (arg.starts_with("--assets=")) {
      line.assetRoot = arg.substr(9);
    } else if (arg == "--help" || arg == "-h") {
      line.help = true;
    } else if (arg.starts_with("-")) {
      line.error = "unknown option " + arg;
      return line;
    } else {
      line.command = arg;
    }
  }
  if (line.savePath && line.savePath->empty()) line.error = "--save needs a path";
  if (line.assetRoot && line.assetRoot->empty()) line.error = "--assets needs a folder";
  return line;
}

std::string ResolveAssetRoot(const std::optional<std::string>& option) {
  if (option) return *option;
  if (const char* fromEnvironment = std::getenv("CARDDUEL_ASSETS"); fromEnvironment && *fromEnvironment) {
    return fromEnvironment;
  }
#ifdef CARDDUEL_SOURCE_ASSETS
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
    if (line.words.empty() || line.words.front() == "--help") {
      (line.words.empty() ? std::cerr : std::cout) << kSaveUsage;
      return line.words.empty() ? 2 : 0;
    }
    return RunSaveCommand(line.words, Engine::ResolveSavePath(line.savePath), std::cout, std::cerr);
  }
  if (line.command.empty() || line.command == "demo") {
    return RunHeadlessDemo(std::cout);
  }
  if (line.command == "headless") return RunHeadlessCommand(line, std::cout, std::cerr);
  if (line.command == "validate") return RunValidateCommand(line, std::cout, std::cerr);
  if (line.command == "types") return RunTypesCommand(line, std::cout, std::cerr);
  std::cerr << "cardduel: unknown command '" << line.command << "'\n" << kUsage;
  return 2;
}

}  // namespace App
