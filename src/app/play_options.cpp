#include "app/play_options.h"

#include "app/command_options.h"

namespace App {
namespace {

// Larger than any desktop, small enough for any window system.
constexpr int kMaxPoints = 16384;

std::vector<CommandOption> PlayTable(PlayOptions& options) {
  return {
      {"--window",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto size = ParseSize(value, kMaxPoints);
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
      {"--frames", KeepFrameCount(options.frames, 1)},
      {"--script", KeepText(options.script)},
      {"--seed", KeepSeed(options.seed)},
      {"--scene", KeepText(options.scene)},
      {"--record", KeepText(options.record)},
      {"--trace", KeepText(options.trace)},
  };
}

}  // namespace

bool IsPlayOption(const std::string& word) {
  PlayOptions unused;
  return NamesCommandOption(PlayTable(unused), word);
}

bool ParsePlayOptions(const std::vector<std::string>& words, PlayOptions& options, std::string& error) {
  options = {};
  if (!ReadCommandOptions(words, PlayTable(options), options.help, error)) return false;
  if (options.screenshot.has_value() != options.frames.has_value()) {
    error = options.screenshot ? "--screenshot needs --frames N: the frame to write"
                               : "--frames is for --screenshot; a game in the window runs until it is closed";
    return false;
  }
  return CheckPlayFilesApart(options, std::nullopt, error);
}

bool CheckPlayFilesApart(const PlayOptions& options, const std::optional<std::string>& savePath, std::string& error) {
  return CheckFilesApart({SaveFile(savePath), ScriptFile(options.script), TraceFile(options.trace),
                          RecordFile(options.record), ScreenshotFile(options.screenshot)},
                         error);
}

}  // namespace App
