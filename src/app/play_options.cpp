/*
 * Turns the words of a play command into a PlayOptions and rejects combinations that cannot go
 * together. One option table serves both the parser and the test for whether a word is a play
 * option, so the two cannot disagree about names. Once the words are read, the parser checks that
 * the screenshot options come as a pair and then that the files are kept apart.
 */
#include "app/play_options.h"

#include "app/command_options.h"

namespace App {
namespace {

// Larger than any desktop, small enough for any window system.
constexpr int kMaxPoints = 16384;

// Splits at the first lower-case 'x' and needs both halves in range: "540x960" gives {540, 960},
// "540" has no 'x' and "0x960" falls below the minimum of 1.
std::optional<std::array<int, 2>> ParseSize(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseNumber<int>(text.substr(0, x));
  const auto h = ParseNumber<int>(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxPoints || *h > kMaxPoints) return std::nullopt;
  return std::array<int, 2>{*w, *h};
}

// The entries hold references and pointers into `options`, so the table must not outlive that
// object.
std::vector<CommandOption> PlayTable(PlayOptions& options) {
  return {
      {"--window",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto size = ParseSize(value);
         if (!size) {
           problem = name + " needs a size in points, WxH, each from 1 to " + std::to_string(kMaxPoints) +
                     ", such as 540x960, got '" + value + "'";
           return false;
         }
         options.window = *size;
         return true;
       }},
      {"--fullscreen", nullptr, &options.fullscreen},
      {"--screenshot", KeepText(options.screenshot)},
      {"--frames",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto frames = ParseNumber<std::int64_t>(value);
         if (!frames || *frames < 1) {
           problem = name + " needs a whole number of frames, 1 or more, got '" + value + "'";
           return false;
         }
         options.frames = *frames;
         return true;
       }},
      {"--script", KeepText(options.script)},
      {"--seed",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto seed = ParseNumber<std::uint64_t>(value);
         if (!seed) {
           problem = name + " needs a whole number from 0 to 18446744073709551615, got '" + value + "'";
           return false;
         }
         options.seed = *seed;
         return true;
       }},
      {"--scene", KeepText(options.scene)},
      {"--record", KeepText(options.record)},
      {"--trace", KeepText(options.trace)},
  };
}

}  // namespace

bool IsPlayOption(const std::string& word) {
  // The table cannot be built without an object to point into; this one is dropped on return.
  PlayOptions unused;
  return NamesCommandOption(PlayTable(unused), word);
}

bool ParsePlayOptions(const std::vector<std::string>& words, PlayOptions& options, std::string& error) {
  // Without this, values from an earlier parse would survive for options not named this time and
  // reach the pair check below.
  options = {};
  if (!ReadCommandOptions(words, PlayTable(options), options.help, error)) return false;
  // Unequal means exactly one of the two was given, and the message depends on which.
  if (options.screenshot.has_value() != options.frames.has_value()) {
    error = options.screenshot ? "--screenshot needs --frames N: the frame to write"
                               : "--frames is for --screenshot; a game in the window runs until it is closed";
    return false;
  }
  // The save path is not known here, so a caller that has it must run CheckPlayFilesApart again to
  // compare the save too.
  return CheckPlayFilesApart(options, std::nullopt, error);
}

bool CheckPlayFilesApart(const PlayOptions& options, const std::optional<std::string>& savePath, std::string& error) {
  return CheckFilesApart({SaveFile(savePath), ScriptFile(options.script), TraceFile(options.trace),
                          RecordFile(options.record), ScreenshotFile(options.screenshot)},
                         error);
}

}  // namespace App
