#include "app/balance_options.h"

#include <charconv>
#include <limits>
#include <string_view>

namespace App {
namespace {

template <typename T>
bool WholeNumber(std::string_view text, T least, T most, T& value) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc{} && end == text.data() + text.size() && value >= least && value <= most;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return parts;
    from = at + 1;
  }
}

bool ReadLevels(std::string_view text, std::vector<int>& levels) {
  constexpr int kMost = 100000;
  for (const std::string_view part : Split(text, ',')) {
    const std::size_t dash = part.find('-');
    int first = 0, last = 0;
    if (dash == std::string_view::npos) {
      if (!WholeNumber(part, 1, kMost, first)) return false;
      last = first;
    } else if (!WholeNumber(part.substr(0, dash), 1, kMost, first) ||
               !WholeNumber(part.substr(dash + 1), 1, kMost, last) || last < first) {
      return false;
    }
    for (int level = first; level <= last; ++level) {
      bool known = false;
      for (const int seen : levels) known = known || seen == level;
      if (!known) levels.push_back(level);
    }
  }
  return !levels.empty();
}

bool IsProfileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!fits) return false;
  }
  return true;
}

bool ReadProfiles(std::string_view text, std::vector<std::string>& profiles) {
  profiles.clear();
  for (const std::string_view part : Split(text, ',')) {
    if (!IsProfileName(part)) return false;
    bool known = false;
    for (const std::string& seen : profiles) known = known || seen == part;
    if (!known) profiles.emplace_back(part);
  }
  return true;
}

bool ReadScreen(std::string_view text, std::array<int, 2>& screen) {
  const std::size_t x = text.find('x');
  return x != std::string_view::npos && WholeNumber(text.substr(0, x), 1, 65536, screen[0]) &&
         WholeNumber(text.substr(x + 1), 1, 65536, screen[1]);
}

}  // namespace

bool ParseBalanceOptions(const std::vector<std::string>& words, BalanceOptions& options, std::string& error) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string name = words[i];
    std::optional<std::string> value;
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    static constexpr std::string_view kNames[] = {"--levels", "--profiles", "--runs", "--seed",
                                                  "--screen", "--jobs",     "--out"};
    bool known = false;
    for (const std::string_view candidate : kNames) known = known || candidate == name;
    if (!known) {
      error = "unknown option " + words[i];
      return false;
    }
    if (!value) {
      if (i + 1 >= words.size() || words[i + 1].starts_with("--")) {
        error = name + " needs a value";
        return false;
      }
      value = words[++i];
    }
    const std::string& text = *value;
    auto bad = [&](const std::string& expected) {
      error = name + ": expected " + expected + ", not \"" + text + "\"";
      return false;
    };
    if (name == "--levels") {
      std::vector<int> levels;
      if (!ReadLevels(text, levels)) return bad("level numbers from 1, or ranges such as 1-12, separated by commas");
      options.levels = std::move(levels);
    } else if (name == "--profiles") {
      if (!ReadProfiles(text, options.profiles)) return bad("profile names (letters, digits, _ or -) separated by commas");
    } else if (name == "--runs") {
      if (!WholeNumber(std::string_view(text), 1, BalanceOptions::MaxRuns, options.runs)) {
        return bad("a whole number of duels from 1 to " + std::to_string(BalanceOptions::MaxRuns));
      }
    } else if (name == "--seed") {
      if (!WholeNumber(std::string_view(text), std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max(),
                       options.seed)) {
        return bad("a whole number from 0 to 18446744073709551615");
      }
    } else if (name == "--screen") {
      std::array<int, 2> screen{};
      if (!ReadScreen(text, screen)) return bad("WxH in whole pixels, each 1 to 65536 (1080x1920)");
      options.screen = screen;
    } else if (name == "--jobs") {
      int jobs = 0;
      if (!WholeNumber(std::string_view(text), 1, BalanceOptions::MaxJobs, jobs)) {
        return bad("a whole number of processes from 1 to " + std::to_string(BalanceOptions::MaxJobs));
      }
      options.jobs = jobs;
    } else if (name == "--out") {
      if (text.empty()) return bad("a folder");
      options.out = text;
    }
  }
  return true;
}

}  // namespace App
