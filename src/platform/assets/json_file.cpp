#include "platform/assets/json_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/assets/quick_json.h"

namespace Engine {
namespace {

// The system's words for an error number, as they read inside a sentence: "permission denied".
std::string SystemReason(int error) {
  if (error == 0) return "the system gave no reason";
  std::string reason = std::generic_category().message(error);
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && reason[1] >= 'a' && reason[1] <= 'z')
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  return reason;
}

// The general parser's message repeats the token it stopped in, which may be a whole file of
// one unterminated string and hold any bytes: the token is quoted short and escaped. The rest
// of the message is the parser's own fixed words. The parser shows control characters as
// "<U+001B>"; they are turned back into their bytes first, to be shown like every other.
std::string ShortenParserMessage(std::string_view message) {
  if (message.starts_with("[json.exception.")) {  // the library's "[json.exception.parse_error.101] "
    const std::size_t start = message.find("] ");
    if (start != std::string_view::npos) message.remove_prefix(start + 2);
  }
  std::size_t tokenStart = std::string_view::npos;
  for (const std::string_view lead : {std::string_view("; last read: '"), std::string_view("number overflow parsing '")}) {
    if (const std::size_t found = message.find(lead); found != std::string_view::npos) {
      tokenStart = found + lead.size();
      break;
    }
  }
  if (tokenStart == std::string_view::npos) return std::string(message);
  // What may follow the token: what the parser expected instead, in its words for a token. Past
  // the token is its closing quote; without one the rest of the message is taken as the token.
  std::size_t tokenEnd = message.ends_with('\'') ? message.size() - 1 : message.size();
  static constexpr std::string_view kExpected[] = {
      "true literal", "false literal", "null literal", "string literal", "number literal", "'['", "'{'",
      "']'", "'}'", "':'", "','", "end of input", "'[', '{', or a literal", "<uninitialized>", "<parse error>",
      "unknown token"};
  for (const std::string_view expected : kExpected) {
    const std::string tail = "'; expected " + std::string(expected);
    if (message.size() >= tokenStart + tail.size() && message.ends_with(tail)) {
      tokenEnd = message.size() - tail.size();
      break;
    }
  }
  const std::string_view token = message.substr(tokenStart, tokenEnd - tokenStart);
  std::string restored;
  if (token.find("<U+00") != std::string_view::npos) {
    restored.reserve(token.size());
    for (std::size_t i = 0; i < token.size(); ++i) {
      unsigned byte = 0;
      const char* digits = token.data() + i + 5;
      if (token.substr(i, 5) == "<U+00" && i + 8 <= token.size() && token[i + 7] == '>' &&
          std::from_chars(digits, digits + 2, byte, 16).ptr == digits + 2 && byte < 0x20) {
        restored.push_back(static_cast<char>(byte));
        i += 7;
      } else {
        restored.push_back(token[i]);
      }
    }
  }
  std::string shortened(message.substr(0, tokenStart - 1));
  shortened += QuoteAuthoredText(restored.empty() ? token : std::string_view(restored), '\'');
  shortened += message.substr(std::min(tokenEnd + 1, message.size()));
  return shortened;
}

// Follows the text without building anything and throws the parser's own error where it stops:
// building a document of a million keys to find a mistake at its end would take the general
// parser's time for every key against every other.
struct ErrorFinder {
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(number_integer_t) { return true; }
  bool number_unsigned(number_unsigned_t) { return true; }
  bool number_float(number_float_t, const string_t&) { return true; }
  bool string(string_t&) { return true; }
  bool binary(binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }
};

}  // namespace

std::string DisplayPath(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::filesystem::path normal = root.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  std::filesystem::path name = normal.filename();
  if (name.empty() || name == ".") name = "assets";
  return (name / file.lexically_relative(normal)).generic_string();
}

std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& folder) {
  return FilesUnder(folder, ".json");
}

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, std::string_view extension) {
  std::vector<std::filesystem::path> linkedFolders;
  return FilesUnder(folder, extension, linkedFolders);
}

std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, std::string_view extension,
                                              std::vector<std::filesystem::path>& linkedFolders) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return files;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    std::error_code kind;
    if (it->is_symlink(kind) && it->is_directory(kind)) {
      linkedFolders.push_back(it->path());
      continue;
    }
    if (it->path().extension() != extension) continue;
    // Whatever has a file's name is listed, so its reader says what is wrong with it (a folder,
    // a broken link); a folder listed as a file is not searched.
    if (it->is_directory(kind)) it.disable_recursion_pending();
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  std::sort(linkedFolders.begin(), linkedFolders.end());
  return files;
}

std::optional<Json> ParseJson(std::string_view text, const std::string& displayName, LoadReport& report) {
  // Most authored files take the quick path; the rest (and every malformed file, for the exact
  // message) go through the general parser.
  if (std::optional<Json> quick = internal::ParseJsonQuickly(text)) return quick;
  try {
    ErrorFinder finder;
    Json::sax_parse(text, &finder);
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Malformed text is a parse error; a number beyond a double's range is reported as out of
    // range, from inside the parser. The message carries the line and column or the number.
    report.Add(displayName, "", "not valid JSON: " + ShortenParserMessage(e.what()));
    return std::nullopt;
  }
}

std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string& problem, std::uintmax_t maxBytes) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::file_status status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    problem = "no such file";
    return std::nullopt;
  }
  if (ec) {  // such as a folder on the way that may not be searched
    problem = "could not be read: " + SystemReason(ec.value());
    return std::nullopt;
  }
  if (status.type() == fs::file_type::directory) {
    problem = "a folder, not a file";
    return std::nullopt;
  }
  // A pipe or a device could block the reader or never end.
  if (status.type() != fs::file_type::regular) {
    problem = "not a regular file (a device, pipe or socket)";
    return std::nullopt;
  }
  // Opened without waiting (a pipe put there after the look above would block), and looked at
  // again through the descriptor, which is what is read.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    problem = "could not be read: " + SystemReason(errno);
    return std::nullopt;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) {
    problem = "could not be read: " + SystemReason(errno);
    return std::nullopt;
  }
  if (!S_ISREG(opened.st_mode)) {
    problem = "not a regular file (a device, pipe or socket)";
    return std::nullopt;
  }
  const auto size = static_cast<std::uintmax_t>(opened.st_size);
  if (size > maxBytes) {
    problem = "a file of " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
              " bytes a file of its kind may have";
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t read = ::read(fd, chunk, sizeof chunk);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      problem = "could not be read: " + SystemReason(errno);
      return std::nullopt;
    }
    if (read == 0) break;
    // A file that grows while read is cut off where the limit is.
    if (text.size() + static_cast<std::size_t>(read) > maxBytes) {
      problem = "a file of more than the " + std::to_string(maxBytes) + " bytes a file of its kind may have";
      return std::nullopt;
    }
    text.append(chunk, static_cast<std::size_t>(read));
  }
  return text;
}

std::string EscapeProblem(const std::filesystem::path& root, const std::filesystem::path& file) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return {};
  const fs::path real = fs::weakly_canonical(file, ec);
  if (ec) return {};  // the reader says what stands in the way
  const fs::path realRoot = fs::weakly_canonical(root, ec);
  if (ec) return {};
  const fs::path inside = real.lexically_relative(realRoot);
  if (!inside.empty() && *inside.begin() != ".." && inside.is_relative()) return {};
  return "a link to " + QuoteAuthoredText(real.generic_string(), '"', 200) +
         ", outside the asset root; files are only read from below it";
}

std::optional<Json> ReadAssetJson(const std::filesystem::path& root, const std::filesystem::path& file,
                                  const std::string& displayName, LoadReport& report) {
  if (std::string problem = root.empty() ? std::string() : EscapeProblem(root, file); !problem.empty()) {
    report.Add(displayName, "", std::move(problem));
    return std::nullopt;
  }
  return ReadJsonFile(file, displayName, report);
}

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadReport& report) {
  std::string problem;
  const std::optional<std::string> text = ReadFileText(file, problem);
  if (!text) {
    report.Add(displayName, "", std::move(problem));
    return std::nullopt;
  }
  return ParseJson(*text, displayName, report);
}

}  // namespace Engine
