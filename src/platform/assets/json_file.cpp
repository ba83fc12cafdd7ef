#include "platform/assets/json_file.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/assets/quick_json.h"

namespace Engine {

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
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return files;
  for (std::filesystem::recursive_directory_iterator it(folder, ec), end; it != end && !ec; it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == extension) files.push_back(it->path());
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

std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName,
                                 LoadReport& report) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    report.Add(displayName, "", "no such file");
    return std::nullopt;
  }
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  if (!in && !in.eof()) {
    report.Add(displayName, "", "could not be read");
    return std::nullopt;
  }
  return ParseJson(text.str(), displayName, report);
}

}  // namespace Engine
