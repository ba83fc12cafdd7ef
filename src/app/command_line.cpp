#include "app/command_line.h"

#include <iostream>

#include "app/demo.h"
#include "app/save_command.h"
#include "platform/store/save_location.h"
#include "platform/store/save_store.h"

namespace App {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!line.command.empty()) {
      // Options may also follow the command, but words after "--" are the command's own.
      if (arg == "--save" && i + 1 < args.size()) {
        line.savePath = args[++i];
      } else if (arg.starts_with("--save=")) {
        line.savePath = arg.substr(7);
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
  return line;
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
    const std::string path = Engine::ResolveSavePath(line.savePath);
    auto store = Engine::SaveStore::Open(path);
    if (store->OpenFailed()) return 1;
    return RunSaveCommand(line.words, *store, std::cout, std::cerr);
  }
  if (line.command.empty() || line.command == "demo") {
    return RunHeadlessDemo(std::cout);
  }
  std::cerr << "cardduel: unknown command '" << line.command << "'\n" << kUsage;
  return 2;
}

}  // namespace App
