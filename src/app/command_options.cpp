/*
 * Reads the words of a command against a table of its options, and checks that the files a command
 * is given do not collide. The table's readers, such as the one KeepText makes, can write straight
 * into the caller's variables, so a successful read leaves nothing to collect. For the files the
 * caller lists NamedFile values, whose wording CheckFilesApart joins into one message. Failures
 * come back as false with a text in error; nothing is printed here.
 */
#include "app/command_options.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace App {

bool ReadCommandOptions(const std::vector<std::string>& words, const std::vector<CommandOption>& table, bool& help,
                        std::string& error, std::vector<std::string>* operands) {
  std::set<std::string> seen;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--help" || word == "-h") {
      // Reading goes on, so a bad word after --help still makes the read fail.
      help = true;
      continue;
    }
    // A lone `-` is let through and counts as an operand. The -5 of `--name -5` does not get here
    // when the option takes a value, since the option consumes it below.
    if (word.starts_with("-") && !word.starts_with("--") && word.size() > 1) {
      error = "unknown option " + word;
      return false;
    }
    if (!word.starts_with("--")) {
      if (!operands) {
        error = "unexpected argument '" + word + "'";
        return false;
      }
      operands->push_back(word);
      continue;
    }
    const std::size_t equals = word.find('=');
    // Without an = the position is npos, and substr then gives the whole word.
    const std::string name = word.substr(0, equals);
    const auto option =
        std::find_if(table.begin(), table.end(), [&name](const CommandOption& known) { return known.name == name; });
    if (option == table.end()) {
      error = "unknown option " + name;
      return false;
    }
    if (!seen.insert(name).second) {
      error = name + " is given twice";
      return false;
    }
    if (!option->read) {
      if (equals != std::string::npos) {
        error = name + " takes no value";
        return false;
      }
      if (option->flag) *option->flag = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      // Cut at the first =, so `--name=a=b` gives the value a=b.
      value = word.substr(equals + 1);
    } else if (i + 1 < words.size() && !words[i + 1].starts_with("--")) {
      value = words[++i];
    }
    if (value.empty()) {
      error = name + " needs a value";
      return false;
    }
    if (!option->read(name, value, error)) return false;
  }
  return true;
}

bool NamesCommandOption(const std::vector<CommandOption>& table, const std::string& word) {
  const std::string name = word.substr(0, word.find('='));
  return std::any_of(table.begin(), table.end(), [&name](const CommandOption& known) { return known.name == name; });
}

// The reader holds a reference, so the slot must outlive the table the reader is put in.
CommandOption::Reader KeepText(std::optional<std::string>& slot) {
  return [&slot](const std::string&, const std::string& value, std::string&) {
    slot = value;
    return true;
  };
}

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Files that both exist are compared by identity, which also sees through hard links. If that
  // comparison fails, the paths are compared instead.
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // Made absolute first: a path that does not exist yet keeps its relative spelling otherwise.
  const fs::path first = fs::weakly_canonical(fs::absolute(a, ec), ec);
  // The last resort is the spelling as given.
  if (ec) return a == b;
  const fs::path second = fs::weakly_canonical(fs::absolute(b, ec), ec);
  if (ec) return a == b;
  return first == second;
}

NamedFile SaveFile(const std::optional<std::string>& path) {
  return {"--save", "the save", "the save file", "overwrite the save", path, false};
}
NamedFile ScriptFile(const std::optional<std::string>& path) {
  return {"--script", "the script", "the script's own file", "replace the script", path, false};
}
NamedFile TraceFile(const std::optional<std::string>& path) {
  return {"--trace", "the trace", "the trace's own file", "replace the trace", path, true};
}
NamedFile RecordFile(const std::optional<std::string>& path) {
  return {"--record", "the recording", "the recording's own file", "replace the recording", path, true};
}
NamedFile ScreenshotFile(const std::optional<std::string>& path) {
  return {"--screenshot", "the picture", "the picture's own file", "replace the picture", path, true};
}

bool CheckFilesApart(const std::vector<NamedFile>& files, std::string& error) {
  const auto is = [](const NamedFile& file, const char* option) { return std::string(file.option) == option; };
  for (std::size_t j = 0; j < files.size(); ++j) {
    for (std::size_t i = 0; i < j; ++i) {
      const NamedFile& a = files[i];
      const NamedFile& b = files[j];
      // Two files that are merely read may be the same, except the save and the script, a pair
      // that is matched only with the save earlier in the list.
      if (!a.path || !b.path || !(a.written || b.written || (is(a, "--save") && is(b, "--script")))) continue;
      if (!SameFile(*a.path, *b.path)) continue;
      if (!a.written && !b.written) {
        error = std::string(b.option) + " names " + a.fileName + " (" + *b.path + "); a script is not a save";
        return false;
      }
      // With the save and then the trace both at a.db, the message reads: --trace names the save
      // file (a.db); the trace would overwrite the save.
      const NamedFile& writer = b.written ? b : a;
      const NamedFile& other = b.written ? a : b;
      error = std::string(writer.option) + " names " + other.fileName + " (" + *writer.path + "); " + writer.what +
              " would " + other.loss;
      return false;
    }
  }
  return true;
}

}  // namespace App
