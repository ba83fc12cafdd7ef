#include "app/save_command.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <ostream>

#include "platform/store/save_store.h"

namespace App {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kPrefix = "cardduel save: ";

struct Command {
  std::string_view name;
  size_t operands;
};

constexpr Command kCommands[] = {{"list", 0}, {"get", 1}, {"set", 2}, {"delete", 1}, {"reset", 0}};

// A whole decimal number in int range: optional sign, digits, nothing else.
std::optional<int> ParseValue(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Usage(std::ostream& err) {
  err << kSaveUsage;
  return kUsage;
}

void PrintEntries(const std::vector<Engine::SaveStore::Entry>& entries, std::ostream& out) {
  for (const auto& [key, value] : entries) out << key << '\t' << value << '\n';
}

}  // namespace

int RunSaveCommand(const std::vector<std::string>& args, Engine::SaveStore& store, std::ostream& out,
                   std::ostream& err) {
  if (args.empty()) return Usage(err);
  const std::string& name = args[0];
  const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) {
    err << kPrefix << "unknown command '" << name << "'\n";
    return Usage(err);
  }
  const size_t operands = args.size() - 1;
  if (operands != command->operands) {
    err << kPrefix << name << " takes " << command->operands
        << (command->operands == 1 ? " argument" : " arguments") << ", got " << operands << "\n";
    return Usage(err);
  }

  std::optional<int> value;
  if (name == "set") {
    value = ParseValue(args[2]);
    if (!value) {
      err << kPrefix << "VALUE must be a whole number from -2147483648 to 2147483647, got '" << args[2]
          << "'\n";
      return kUsage;
    }
  }

  // An in-memory stand-in would show an empty save and forget every change.
  if (store.OpenFailed()) {
    err << kPrefix << "cannot use the save file " << store.Path() << "; nothing was read or changed\n";
    return kFailed;
  }

  // The store has already written a diagnostic with what SQLite reported.
  auto failed = [&](std::string_view what) {
    err << kPrefix << "could not " << what << " in " << store.Path() << "\n";
    return kFailed;
  };
  auto missing = [&](const std::string& key) {
    err << kPrefix << "no key '" << key << "'\n";
    return kFailed;
  };

  if (name == "list") {
    PrintEntries(store.Entries(), out);
    return kOk;
  }
  if (name == "reset") {
    const std::vector<Engine::SaveStore::Entry> removed = store.DeleteAll();
    if (store.LastCallFailed()) return failed("remove the keys");
    PrintEntries(removed, out);
    out << "removed " << removed.size() << (removed.size() == 1 ? " key" : " keys") << "\n";
    return kOk;
  }

  const std::string& key = args[1];
  if (name == "set") {
    if (!store.SetInt(key, *value)) return failed("save '" + key + "'");
    return kOk;
  }
  if (name == "delete") {
    if (store.DeleteKey(key)) return kOk;
    if (store.LastCallFailed()) return failed("delete '" + key + "'");
    return missing(key);
  }
  if (!store.HasKey(key)) return missing(key);
  out << store.GetInt(key) << "\n";
  return kOk;
}

}  // namespace App
