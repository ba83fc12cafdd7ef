/*
 * Carries out a save command in two stages: Parse turns the words into a checked Request, and Run
 * applies it to a store. The two entry points differ only in where the store comes from: one opens
 * it from a path after parsing, the other is handed it. Stored values come in two kinds, whole
 * numbers and foreign values that are shown as text, and list, get and reset deal with both.
 */
#include "app/save_command.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <ostream>

#include "platform/store/save_store.h"

namespace App {
namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr std::string_view kPrefix = "cardduel save: ";

// `operands` is the exact number of words after the name, and `writes` decides how the file is
// opened.
struct Command {
  std::string_view name;
  size_t operands;
  bool writes;
};

// Run matches these names again as strings, and whatever it does not recognise is handled as get,
// so a new entry here needs its own branch there.
constexpr Command kCommands[] = {
    {"list", 0, false}, {"get", 1, false}, {"set", 2, true}, {"delete", 1, true}, {"reset", 0, true}};

// A command line that has passed every check.
struct Request {
  // Points into kCommands, which lives as long as the program.
  const Command* command = nullptr;
  std::string key;  // get, set, delete
  int value = 0;    // set
};

// A whole decimal number in int range: optional sign, digits, nothing else.
std::optional<int> ParseValue(std::string_view text) {
  // from_chars takes a minus sign but no plus, so one plus is removed first. "+5" becomes "5",
  // while "+-5" keeps its plus and is refused instead of being read as -5.
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The error code catches text without digits and values out of range, such as 2147483648; the
  // end check catches leftovers, as in "12a".
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

int Usage(std::ostream& err) {
  err << kSaveUsage;
  return kUsage;
}

// Whole numbers and, in key order among them, what is stored under the keys whose values are not
// (text in quotes, a real number, bytes as x'..'), so a list shows the save as it is.
void PrintEntries(const std::vector<Engine::SaveStore::Entry>& entries,
                  const Engine::SaveStore::ForeignValues& foreign, std::ostream& out) {
  // A merge of two sequences that relies on both being in ascending key order: entries a, c and
  // foreign keys b, d print as a, b, c, d.
  auto other = foreign.begin();
  for (const auto& [key, value] : entries) {
    for (; other != foreign.end() && other->first < key; ++other) out << other->first << '\t' << other->second.shown << '\n';
    out << key << '\t' << value << '\n';
  }
  // Foreign keys after the last entry, or all of them when there are no entries.
  for (; other != foreign.end(); ++other) out << other->first << '\t' << other->second.shown << '\n';
}

// Checks the whole command line; on a mistake says what is wrong and gives no request.
std::optional<Request> Parse(const std::vector<std::string>& args, std::ostream& err) {
  if (args.empty()) {
    Usage(err);
    return std::nullopt;
  }
  const std::string& name = args[0];
  const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [&](const Command& c) { return c.name == name; });
  if (command == std::end(kCommands)) {
    err << kPrefix << "unknown command '" << name << "'\n";
    Usage(err);
    return std::nullopt;
  }
  const size_t operands = args.size() - 1;
  if (operands != command->operands) {
    err << kPrefix << name << " takes " << command->operands
        << (command->operands == 1 ? " argument" : " arguments") << ", got " << operands << "\n";
    Usage(err);
    return std::nullopt;
  }
  Request request;
  request.command = command;
  if (operands > 0) request.key = args[1];
  // args[2] exists because the operand count was checked against the table above.
  if (name == "set") {
    const std::optional<int> value = ParseValue(args[2]);
    if (!value) {
      err << kPrefix << "VALUE must be a whole number from -2147483648 to 2147483647, got '" << args[2]
          << "'\n";
      // Still a usage error for the caller, but the message alone is printed, without the usage
      // text.
      return std::nullopt;
    }
    request.value = *value;
  }
  return request;
}

int Run(const Request& request, Engine::SaveStore& store, std::ostream& out, std::ostream& err) {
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

  const std::string_view name = request.command->name;
  const std::string& key = request.key;
  if (name == "list") {
    PrintEntries(store.Entries(), store.Foreign(), out);
    return kOk;
  }
  if (name == "reset") {
    // Kept in a local before the delete, so these values can still be printed and counted after
    // it.
    const Engine::SaveStore::ForeignValues foreign = store.Foreign();
    const std::vector<Engine::SaveStore::Entry> removed = store.DeleteAll();
    // Tested before any printing, so a failed reset does not list keys as removed.
    if (store.LastCallFailed()) return failed("remove the keys");
    PrintEntries(removed, foreign, out);
    const std::size_t count = removed.size() + foreign.size();
    out << "removed " << count << (count == 1 ? " key" : " keys") << "\n";
    return kOk;
  }
  if (name == "set") {
    if (!store.SetInt(key, request.value)) return failed("save '" + key + "'");
    return kOk;
  }
  if (name == "delete") {
    if (store.DeleteKey(key)) return kOk;
    // DeleteKey returns false both for a failure and for a key that is not there; this tells them
    // apart.
    if (store.LastCallFailed()) return failed("delete '" + key + "'");
    return missing(key);
  }
  // Only get is left at this point. Foreign values are looked up first, so text is printed as it
  // is shown and not read as a whole number.
  if (const auto other = store.Foreign().find(key); other != store.Foreign().end()) {
    out << other->second.shown << "\n";
    return kOk;
  }
  // An absent key has to end in status 1, not in a printed number, so presence is settled before
  // reading.
  if (!store.HasKey(key)) return missing(key);
  out << store.GetInt(key) << "\n";
  return kOk;
}

}  // namespace

int RunSaveCommand(const std::vector<std::string>& args, const std::string& path, std::ostream& out,
                   std::ostream& err) {
  const std::optional<Request> request = Parse(args, err);
  if (!request) return kUsage;
  // The access mode comes from the parsed command, so parsing has to come before opening.
  const auto access =
      request->command->writes ? Engine::SaveStore::Access::Write : Engine::SaveStore::Access::Read;
  std::string error;
  const std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::TryOpen(path, access, error);
  if (!store) {
    err << kPrefix << error << "\n";
    return kFailed;
  }
  return Run(*request, *store, out, err);
}

int RunSaveCommand(const std::vector<std::string>& args, Engine::SaveStore& store, std::ostream& out,
                   std::ostream& err) {
  const std::optional<Request> request = Parse(args, err);
  if (!request) return kUsage;
  return Run(*request, store, out, err);
}

}  // namespace App
