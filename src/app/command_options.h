#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/number_text.h"

namespace App {

// A number written out whole in `text`, or none: no sign where T has none, no trailing rest.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = Engine::FromChars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// One option of a command's table. An option with a value has a reader, which gets the value
// (never empty) and says what is wrong with it in `error`; a flag has none and sets `flag`.
struct CommandOption {
  using Reader = std::function<bool(const std::string& name, const std::string& value, std::string& error)>;
  std::string name;
  Reader read;
  bool* flag = nullptr;
};

// Reads a command's words against its table, the same way for every command: `--name VALUE` or
// `--name=VALUE`, each option at most once, `--help` or `-h` anywhere. Words that are no option
// go to `operands` for a command that takes some. False, with one line in `error`, for an unknown
// option (any other word starting with "-"), a word that is no option where no operands are
// taken, a missing value, an option given twice or a value its reader refuses.
bool ReadCommandOptions(const std::vector<std::string>& words, const std::vector<CommandOption>& table, bool& help,
                        std::string& error, std::vector<std::string>* operands = nullptr);

// Whether `word` (with or without `=VALUE`) names an option of the table.
bool NamesCommandOption(const std::vector<CommandOption>& table, const std::string& word);

// A reader that keeps the value as it is written.
CommandOption::Reader KeepText(std::optional<std::string>& slot);
// --frames: a whole number of frames, `least` or more.
CommandOption::Reader KeepFrameCount(std::optional<std::int64_t>& slot, std::int64_t least);
// --seed: a whole number from 0 to 2^64 - 1.
CommandOption::Reader KeepSeed(std::uint64_t& slot);
// --screen: WxH in whole pixels, each 1 to 65536.
CommandOption::Reader KeepScreenSize(std::optional<std::array<int, 2>>& slot);
// A size written WxH in whole numbers, each from 1 to `most`, or none.
std::optional<std::array<int, 2>> ParseSize(const std::string& text, int most);

// Whether two paths name one file, whatever their spelling: through links, "..", or a relative
// and an absolute form.
bool SameFile(const std::string& a, const std::string& b);

// A file a command is given, for the check that no file it replaces is another of them.
struct NamedFile {
  const char* option;    // "--trace"
  const char* what;      // "the trace"
  const char* fileName;  // "the trace's own file", "the save file"
  const char* loss;      // what replacing it would do: "replace the trace", "overwrite the save"
  std::optional<std::string> path;
  bool written = false;  // replaced by the command
};

// The files of a run as play and headless name them.
NamedFile SaveFile(const std::optional<std::string>& path);
NamedFile ScriptFile(const std::optional<std::string>& path);
NamedFile TraceFile(const std::optional<std::string>& path);
NamedFile RecordFile(const std::optional<std::string>& path);
NamedFile ScreenshotFile(const std::optional<std::string>& path);

// False, with the reason in `error`, when a file the command replaces is also another file it is
// given (the run would destroy what it was asked to read, or write one file twice over), or when
// the script is the save file (opened as the save, it would be moved aside as corrupt). Files are
// compared in the order given; a later written file is the one blamed.
bool CheckFilesApart(const std::vector<NamedFile>& files, std::string& error);

}  // namespace App
