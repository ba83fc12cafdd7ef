#include "platform/assets/json_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <system_error>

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

}  // namespace

std::string DisplayPath(const std::filesystem::path& root, const std::filesystem::path& file) {
  std::filesystem::path normal = root.lexically_normal();
  if (!normal.has_filename()) normal = normal.parent_path();
  std::filesystem::path name = normal.filename();
  if (name.empty() || name == ".") name = "assets";
  return (name / file.lexically_relative(normal)).generic_string();
}

std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return files;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    // Whatever has a file's name is listed, so its reader says what is wrong with it (a folder,
    // a broken link); a folder listed as a file is not searched.
    std::error_code kind;
    if (it->is_directory(kind)) it.disable_recursion_pending();
    files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<Json> ParseJson(std::string_view text, const std::string& displayName, LoadReport& report) {
  // Most authored files take the quick path; the rest (and every malformed file, for the exact
  // message) go through the general parser.
  if (std::optional<Json> quick = internal::ParseJsonQuickly(text)) return quick;
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    // Malformed text is a parse error; a number beyond a double's range is reported as out of
    // range, from inside the parser. The message carries the line and column or the number; drop
    // the library's "[json.exception...]" prefix.
    std::string message = e.what();
    const std::size_t start = message.find("] ");
    if (start != std::string::npos) message = message.substr(start + 2);
    report.Add(displayName, "", "not valid JSON: " + message);
    return std::nullopt;
  }
}

std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string& problem) {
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
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!in) {
    problem = "could not be read: " + SystemReason(errno);
    return std::nullopt;
  }
  std::string text;
  if (const std::uintmax_t size = fs::file_size(file, ec); !ec) text.reserve(static_cast<std::size_t>(size));
  char chunk[1 << 16];
  while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, in.get())) text.append(chunk, read);
  if (std::ferror(in.get())) {
    problem = "could not be read: " + SystemReason(errno);
    return std::nullopt;
  }
  return text;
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
