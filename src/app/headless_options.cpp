#include "app/headless_options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace App {
namespace {

template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

bool ParseHeadlessOptions(const std::vector<std::string>& words, HeadlessOptions& options, std::string& error) {
  options = {};
  using Reader = std::function<bool(const std::string& name, const std::string& value)>;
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
  const std::map<std::string, Reader> readers = {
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

  std::set<std::string> seen;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--help" || word == "-h") {
      options.help = true;
      continue;
    }
    if (!word.starts_with("--")) {
      error = "unexpected argument '" + word + "'";
      return false;
    }
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    auto reader = readers.find(name);
    if (reader == readers.end()) {
      error = "unknown option " + name;
      return false;
    }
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
  return true;
}

}  // namespace App
