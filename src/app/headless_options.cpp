/*
 * Turns the words of the headless command into HeadlessOptions and refuses combinations that
 * cannot work. ParseHeadlessOptions looks up each option's name in a table of readers; a reader
 * checks one value and either stores it or puts the reason in the shared error string. Rules that
 * join two options wait until the loop is over, so the order of the words does not matter.
 * CheckSafeArea and CheckApartFromSave stand apart because the project's screen and the save path
 * are known only to the caller.
 */
#include "app/headless_options.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace App {
namespace {

// Takes the whole text or nothing. from_chars stops at the first character that does not fit, so
// "12x" leaves `ptr` short of the end and is refused. Empty text, a leading space or plus sign, a
// minus for an unsigned type and a value out of range are refused as well.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Whether two paths name one file, whatever their spelling: through links, "..", or a relative
// and an absolute form.
bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  // The error_code forms keep file system trouble from throwing. When both files exist the system
  // itself is asked, which sees through links.
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  // A trace file often does not exist yet; weakly_canonical resolves the part of the path that
  // does and tidies up the rest. If even that fails, the spellings are compared.
  const fs::path first = fs::weakly_canonical(a, ec);
  if (ec) return a == b;
  const fs::path second = fs::weakly_canonical(b, ec);
  if (ec) return a == b;
  return first == second;
}

// Whole numbers separated by one character: "1080x1920", "0,100,1080,1720".
template <std::size_t N>
std::optional<std::array<int, N>> ParseNumbers(const std::string& text, char separator) {
  std::array<int, N> values{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < N; ++i) {
    // The last number takes all the remaining text, so extra parts are refused: in "1x2x3" read as
    // two numbers the second is "2x3". Too few parts fail because the separator is not found.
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
  // The parser holds each part to 65536 at most, so a sum stays within 131072 and cannot overflow.
  // Touching the edge is allowed: 100 + 1820 fits a height of 1920.
  if (x + w > width || y + h > height) {
    error = "--safe-area " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
            std::to_string(h) + " reaches past the screen of " + std::to_string(width) + "x" + std::to_string(height) +
            " pixels";
    return false;
  }
  return true;
}

bool CheckApartFromSave(const HeadlessOptions& options, const std::string& savePath, std::string& error) {
  if (options.trace && SameFile(*options.trace, savePath)) {
    error = "--trace names the save file (" + *options.trace + "); the trace would overwrite the save";
    return false;
  }
  if (options.script && SameFile(*options.script, savePath)) {
    error = "--script names the save file (" + *options.script + "); a script is not a save";
    return false;
  }
  return true;
}

bool ParseHeadlessOptions(const std::vector<std::string>& words, HeadlessOptions& options, std::string& error) {
  // Clears what an earlier use left, so an option that is not named has its default.
  options = {};
  using Reader = std::function<bool(const std::string& name, const std::string& value)>;
  // Makes a reader for options that take free text. It keeps references to the slot and to
  // `error`, so the table must not outlive this call. An empty value can arrive as "--scene=".
  auto text = [&](std::optional<std::string>& slot) -> Reader {
    return [&slot, &error](const std::string& name, const std::string& value) {
      if (value.empty()) {
        error = name + " needs a value";
        return false;
      }
      slot = value;
      return true;
    };
  };
  std::map<std::string, Reader> readers = {
      {"--scene", text(options.scene)},
      {"--script", text(options.script)},
      {"--trace", text(options.trace)},
      {"--seed",
       [&](const std::string& name, const std::string& value) {
         const auto seed = ParseNumber<std::uint64_t>(value);
         if (!seed) {
           error = name + " needs a whole number from 0 to 18446744073709551615, got '" + value + "'";
           return false;
         }
         options.seed = *seed;
         return true;
       }},
      {"--seconds",
       [&](const std::string& name, const std::string& value) {
         const auto seconds = ParseNumber<double>(value);
         // from_chars also reads "inf" and "nan" as doubles, so finiteness needs its own test.
         if (!seconds || !std::isfinite(*seconds) || *seconds < 0.0) {
           error = name + " needs a number of game seconds, 0 or more, got '" + value + "'";
           return false;
         }
         if (*seconds > HeadlessOptions::MaxSeconds) {
           error = name + " takes at most 1e9 game seconds (about 32 years), got '" + value + "'";
           return false;
         }
         options.seconds = *seconds;
         return true;
       }},
      {"--frames",
       [&](const std::string& name, const std::string& value) {
         const auto frames = ParseNumber<std::int64_t>(value);
         if (!frames || *frames < 0) {
           error = name + " needs a whole number of frames, 0 or more, got '" + value + "'";
           return false;
         }
         options.frames = *frames;
         return true;
       }},
  };

  readers.emplace("--screen", [&](const std::string& name, const std::string& value) {
    const auto size = ParseNumbers<2>(value, 'x');
    // The upper limit is not only about sense: CheckSafeArea relies on it when it adds pixels.
    if (!size || (*size)[0] <= 0 || (*size)[1] <= 0 || (*size)[0] > kMaxPixels || (*size)[1] > kMaxPixels) {
      error = name + " needs a width and a height in pixels, WxH, each from 1 to " + std::to_string(kMaxPixels) +
              ", got '" + value + "'";
      return false;
    }
    options.screen = size;
    return true;
  });
  readers.emplace("--safe-area", [&](const std::string& name, const std::string& value) {
    const auto area = ParseNumbers<4>(value, ',');
    // Only each part's own range is checked here; whether the area fits the screen has to wait, as
    // --screen may come later in the words.
    if (!area || (*area)[0] < 0 || (*area)[1] < 0 || (*area)[2] <= 0 || (*area)[3] <= 0 || (*area)[0] > kMaxPixels ||
        (*area)[1] > kMaxPixels || (*area)[2] > kMaxPixels || (*area)[3] > kMaxPixels) {
      error = name +
              " needs x,y,w,h in whole pixels from the screen's bottom-left corner (x and y 0 or more, w and "
              "h 1 or more), got '" +
              value + "'";
      return false;
    }
    options.safeArea = area;
    return true;
  });

  std::set<std::string> seen;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Parsing goes on after help, so the other words are still checked. Help is not put in `seen`
    // and may be repeated.
    if (word == "--help" || word == "-h") {
      options.help = true;
      continue;
    }
    if (!word.starts_with("--")) {
      error = "unexpected argument '" + word + "'";
      return false;
    }
    // Splits at the first '=', so a value may contain more of them: "--trace=a=b" names the file
    // "a=b". Without one, substr takes the whole word as the name.
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    auto reader = readers.find(name);
    if (reader == readers.end()) {
      error = "unknown option " + name;
      return false;
    }
    // Names are stored without their values, so "--seed 1 --seed=2" counts as given twice.
    if (!seen.insert(name).second) {
      error = name + " is given twice";
      return false;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < words.size() && !words[i + 1].starts_with("--")) {
      value = words[++i];
    } else {
      error = name + " needs a value";
      return false;
    }
    if (!reader->second(name, value)) return false;
  }
  if (options.seconds && options.frames) {
    error = "--seconds and --frames do not go together; give one";
    return false;
  }

  if (options.safeArea && options.screen &&
      !CheckSafeArea(*options.safeArea, (*options.screen)[0], (*options.screen)[1], error)) {
    return false;
  }

  // The trace file is replaced when the run starts, so it must not be the script.
  if (options.script && options.trace && SameFile(*options.script, *options.trace)) {
    error = "--trace names the script's own file (" + *options.trace + "); the trace would replace the script";
    return false;
  }
  return true;
}

}  // namespace App
