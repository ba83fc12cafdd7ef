#include "platform/assets/load_report.h"

#include <algorithm>
#include <vector>

namespace Engine {
namespace {

// The length of the well-formed UTF-8 sequence of two to four bytes at the start of `text`, or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

// The characters of a stretch of text as they show in a message, at most `count` of them.
std::vector<std::string> ShownCharacters(std::string_view text, std::size_t count) {
  std::vector<std::string> shown;
  while (!text.empty() && shown.size() < count) {
    const auto byte = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (byte >= 0x20 && byte < 0x7F) {
      shown.emplace_back(1, text[0]);
    } else if (byte >= 0x80 && (length = Utf8SequenceLength(text)) != 0) {
      shown.emplace_back(text.substr(0, length));
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      length = 1;
      shown.push_back({'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]});
    }
    text.remove_prefix(length);
  }
  return shown;
}

}  // namespace

std::string QuoteAuthoredText(std::string_view text, char quote, std::size_t limit) {
  std::string quoted(1, quote);
  // Never more than four bytes a character: a look at the start and the end decides.
  std::vector<std::string> start = ShownCharacters(text.substr(0, 4 * (limit + 1)), limit + 1);
  if (start.size() <= limit) {
    for (const std::string& shown : start) quoted += shown;
    quoted += quote;
    return quoted;
  }
  const std::size_t tailCount = limit / 4;
  start.resize(limit - tailCount);
  // The end from a character boundary: continuation bytes are skipped, at most three.
  std::size_t from = text.size() > 4 * tailCount ? text.size() - 4 * tailCount : 0;
  for (int i = 0; i < 3 && from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80; ++i) ++from;
  std::vector<std::string> end = ShownCharacters(text.substr(from), 4 * tailCount);
  if (end.size() > tailCount) end.erase(end.begin(), end.end() - static_cast<std::ptrdiff_t>(tailCount));
  for (const std::string& shown : start) quoted += shown;
  quoted += "...";
  for (const std::string& shown : end) quoted += shown;
  quoted += quote;
  quoted += " (" + std::to_string(text.size()) + " bytes)";
  return quoted;
}

std::string LoadIssue::Format() const {
  std::string text = file;
  if (!pointer.empty()) {
    text += ": ";
    text += pointer;
  }
  text += ": ";
  text += message;
  return text;
}

void LoadReport::Add(std::string file, std::string pointer, std::string message) {
  if (_issues.size() < kKeptIssues) {
    _issues.push_back({std::move(file), std::move(pointer), std::move(message)});
  } else {
    ++_unkept;
  }
}

void LoadReport::Append(const LoadReport& other) {
  for (const LoadIssue& issue : other._issues) Add(issue.file, issue.pointer, issue.message);
  _unkept += other._unkept;
}

std::string UnkeptLine(std::size_t count) {
  return "... and " + std::to_string(count) + (count == 1 ? " more problem" : " more problems");
}

std::string LoadReport::Format() const {
  std::string text;
  for (const LoadIssue& issue : _issues) {
    if (!text.empty()) text += '\n';
    text += issue.Format();
  }
  if (_unkept != 0) text += (text.empty() ? "" : "\n") + UnkeptLine(_unkept);
  return text;
}

LoadError::LoadError(LoadReport report) : std::runtime_error(report.Format()), _report(std::move(report)) {}

}  // namespace Engine
