#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// One problem in an authored file: where it is and what was expected.
struct LoadIssue {
  std::string file;     // path from the asset root's parent, e.g. "assets/scenes/Level3.json"
  std::string pointer;  // JSON pointer into the file; empty for the file as a whole
  std::string message;

  // "assets/scenes/Level3.json: /objects/4/components/1/isBase: unknown field of Card"
  std::string Format() const;
};

// Collects the problems found while reading files, so a check can report them all at once. The
// first kKeptIssues are kept; the rest are only counted, so a file of millions of mistakes costs
// no more than a few hundred lines.
class LoadReport {
public:
  static constexpr std::size_t kKeptIssues = 300;

  void Add(std::string file, std::string pointer, std::string message);
  void Append(const LoadReport& other);
  // Counts problems found and not kept elsewhere (when a report is built again from another's).
  void CountUnkept(std::size_t count) { _unkept += count; }
  bool HasErrors() const { return Count() != 0; }
  std::size_t Count() const { return _issues.size() + _unkept; }
  // The problems beyond the kept ones.
  std::size_t Unkept() const { return _unkept; }
  const std::vector<LoadIssue>& Issues() const { return _issues; }
  // Every kept issue on its own line, then "... and 12 more problems" when some were not kept.
  std::string Format() const;

private:
  std::vector<LoadIssue> _issues;
  std::size_t _unkept = 0;
};

// "... and 12 more problems", for the problems a report did not keep.
std::string UnkeptLine(std::size_t count);

// Authored text as a message quotes it, so that one problem stays one short line whatever the
// file holds: between `quote` characters, control characters and bytes that are not UTF-8 written
// as \xNN, and text of more than `limit` characters cut to its start and its end (where a reader
// stops at what it refuses) with its length: "abcdefghijklmnopqrstuvwxyz0123...0123456789" (120 bytes).
inline constexpr std::size_t kQuotedCharacters = 40;
std::string QuoteAuthoredText(std::string_view text, char quote = '"', std::size_t limit = kQuotedCharacters);

// Thrown when a file is refused; carries every problem found in it.
class LoadError : public std::runtime_error {
public:
  explicit LoadError(LoadReport report);
  const LoadReport& Report() const { return _report; }

private:
  LoadReport _report;
};

}  // namespace Engine
