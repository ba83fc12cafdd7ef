/*
 * Turns the words of the command into a HeadlessOptions and refuses combinations that make no
 * sense. A table pairs the option names with handlers that parse one value and write it straight
 * into the result, or explain in `problem` why not. Rules between options wait until the words
 * have been read, since the options may come in either order. Two checks stand apart because they
 * need a screen size or a save path that the words alone may not give.
 */
#include "app/headless_options.h"

#include <cmath>

#include "app/command_options.h"

namespace App {
namespace {

// Whole numbers separated by one character: "1080x1920", "0,100,1080,1720".
template <std::size_t N>
std::optional<std::array<int, N>> ParseNumbers(const std::string& text, char separator) {
  std::array<int, N> values{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    // The last number takes the rest of the text, so it needs no separator after it. "1080x1920"
    // gives end 4, then start 5 and end 9; in "1x2x3" read as two numbers, the second piece is
    // "2x3".
    const std::size_t end = i + 1 < N ? text.find(separator, start) : text.size();
    if (end == std::string::npos) return std::nullopt;
    const auto value = ParseNumber<int>(text.substr(start, end - start));
    if (!value) return std::nullopt;
    values[i] = *value;
    start = end + 1;
  }
  return values;
}

// Larger than any screen, small enough that sums of pixels never overflow.
constexpr int kMaxPixels = 65536;

}  // namespace

bool CheckSafeArea(const std::array<int, 4>& area, int width, int height, std::string& error) {
  const auto [x, y, w, h] = area;
  // Touching the edge is allowed: 100 + 1720 = 1820 fits a height of 1920. Only the right and top
  // edges are tested, so x and y must already be 0 or more, and small enough for the sums to fit
  // an int; the --safe-area handler sees to both.
  if (x + w > width || y + h > height) {
    error = "--safe-area " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
            std::to_string(h) + " reaches past the screen of " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels";
    return false;
  }
  return true;
}

bool CheckApartFromSave(const HeadlessOptions& options, const std::string& savePath, std::string& error) {
  return CheckFilesApart({SaveFile(savePath), ScriptFile(options.script), TraceFile(options.trace)}, error);
}

bool ParseHeadlessOptions(const std::vector<std::string>& words, HeadlessOptions& options, std::string& error) {
  options = {};
  const std::vector<CommandOption> table = {
      {"--scene", KeepText(options.scene)},
      {"--script", KeepText(options.script)},
      {"--trace", KeepText(options.trace)},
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
      {"--seconds",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto seconds = ParseNumber<double>(value);
         // A NaN would pass both range tests, as comparisons with it are false, so isfinite has to
         // turn it down here.
         if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) {
           problem = name + " needs a number of game seconds, 0 or more, got '" + value + "'";
           return false;
         }
         if (*seconds > HeadlessOptions::MaxSeconds) {
           problem = name + " takes at most 1e9 game seconds (about 32 years), got '" + value + "'";
           return false;
         }
         options.seconds = *seconds;
         return true;
       }},
      {"--frames",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto frames = ParseNumber<std::int64_t>(value);
         if (!frames || *frames < 0) {
           problem = name + " needs a whole number of frames, 0 or more, got '" + value + "'";
           return false;
         }
         options.frames = *frames;
         return true;
       }},
      {"--screen",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto size = ParseNumbers<2>(value, 'x');
         if (!size || (*size)[0] <= 0 || (*size)[1] <= 0 || (*size)[0] > kMaxPixels || (*size)[1] > kMaxPixels) {
           problem = name + " needs a width and a height in pixels, WxH, each from 1 to " + std::to_string(kMaxPixels) +
                   ", got '" + value + "'";
           return false;
         }
         options.screen = size;
         return true;
       }},
      {"--safe-area",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         const auto area = ParseNumbers<4>(value, ',');
         // x and y may be 0, w and h may not. With each number at most 65536, the sums in
         // CheckSafeArea reach 131072 at most.
         if (!area || (*area)[0] < 0 || (*area)[1] < 0 || (*area)[2] <= 0 || (*area)[3] <= 0 ||
             (*area)[0] > kMaxPixels || (*area)[1] > kMaxPixels || (*area)[2] > kMaxPixels ||
             (*area)[3] > kMaxPixels) {
           problem = name +
                   " needs x,y,w,h in whole pixels from the screen's bottom-left corner (x and y 0 or more, w and "
                   "h 1 or more), got '" +
                   value + "'";
           return false;
         }
         // Not compared with the screen yet: --screen may still follow in the words.
         options.safeArea = area;
         return true;
       }},
  };
  if (!ReadCommandOptions(words, table, options.help, error)) return false;
  // Tests whether both were given, not their values, so "--seconds 0 --frames 0" is refused too.
  // EndTime would otherwise drop the seconds without a word.
  if (options.seconds && options.frames) {
    error = "--seconds and --frames do not go together; give one";
    return false;
  }
  if (options.safeArea && options.screen &&
      !CheckSafeArea(*options.safeArea, (*options.screen)[0], (*options.screen)[1], error)) {
    return false;
  }
  // The trace file is replaced when the run starts, so it must not be the script.
  return CheckFilesApart({ScriptFile(options.script), TraceFile(options.trace)}, error);
}

}  // namespace App
