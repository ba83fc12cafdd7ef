/*
 * Turns the words of the command into a filled BalanceOptions. ParseBalanceOptions pairs each
 * option's name with a reader and passes that table to ReadCommandOptions with the words; a reader
 * checks one value and either stores it or puts the reason in its problem string. The helpers
 * check views into the caller's text, so the parts they split off last only as long as that text.
 */
#include "app/balance_options.h"

#include <charconv>
#include <string_view>

#include "app/command_options.h"

namespace App {
namespace {

// The whole text must be the number: "12x", " 12", "+12" and an empty text fail, as does a number
// too large for T. value may already be overwritten when the result is false, as with 0 where
// least is 1.
template <typename T>
bool WholeNumber(std::string_view text, T least, T most, T& value) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc{} && end == text.data() + text.size() && value >= least && value <= most;
}

// Empty parts are kept, so "a,,b" gives three parts and an empty text gives one empty part. The
// readers below then reject a stray comma instead of skipping it.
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
    // "1-3,2,5" gives 1, 2, 3, 5: a level named twice is kept once, at its first place.
    for (int level = first; level <= last; ++level) {
      bool known = false;
      for (const int seen : levels) known = known || seen == level;
      if (!known) levels.push_back(level);
    }
  }
  return !levels.empty();
}

// The name becomes part of a file name, players/NAME.json, so dots, slashes and spaces do not
// pass.
bool IsProfileName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!fits) return false;
  }
  return true;
}

bool ReadProfiles(std::string_view text, std::vector<std::string>& profiles) {
  // The list arrives holding the default profiles; the names given replace them rather than add to
  // them.
  profiles.clear();
  for (const std::string_view part : Split(text, ',')) {
    if (!IsProfileName(part)) return false;
    bool known = false;
    for (const std::string& seen : profiles) known = known || seen == part;
    if (!known) profiles.emplace_back(part);
  }
  return true;
}

}  // namespace

bool ParseBalanceOptions(const std::vector<std::string>& words, BalanceOptions& options, std::string& error) {
  // A reader for a whole number from `least` to `most`, named `what` in its error.
  const auto wholeNumber = [](int least, int most, std::string what, auto keep) -> CommandOption::Reader {
    return [=](const std::string& name, const std::string& value, std::string& problem) {
      int number = 0;
      if (!WholeNumber(std::string_view(value), least, most, number)) {
        problem = name + " needs " + what + " from " + std::to_string(least) + " to " + std::to_string(most) +
                  ", got '" + value + "'";
        return false;
      }
      keep(number);
      return true;
    };
  };
  // Stays empty without --out, so options.out then keeps its default. Readers in the table refer
  // to this variable and to options, so the table must not outlive the call.
  std::optional<std::string> out;
  const std::vector<CommandOption> table = {
      {"--levels",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         std::vector<int> levels;
         if (!ReadLevels(value, levels)) {
           problem = name + " needs level numbers from 1, or ranges such as 1-12, separated by commas, got '" + value + "'";
           return false;
         }
         // Stored only after the whole value has been read, so a bad list leaves the option as it
         // was.
         options.levels = std::move(levels);
         return true;
       }},
      {"--profiles",
       [&options](const std::string& name, const std::string& value, std::string& problem) {
         if (!ReadProfiles(value, options.profiles)) {
           problem = name + " needs profile names (letters, digits, _ or -) separated by commas, got '" + value + "'";
           return false;
         }
         return true;
       }},
      {"--runs", wholeNumber(1, BalanceOptions::MaxRuns, "a whole number of duels",
                             [&options](int runs) { options.runs = runs; })},
      {"--seed", KeepSeed(options.seed)},
      {"--screen", KeepScreenSize(options.screen)},
      {"--jobs", wholeNumber(1, BalanceOptions::MaxJobs, "a whole number of processes",
                             [&options](int jobs) { options.jobs = jobs; })},
      {"--out", KeepText(out)},
  };
  if (!ReadCommandOptions(words, table, options.help, error)) return false;
  if (out) options.out = *out;
  return true;
}

}  // namespace App
