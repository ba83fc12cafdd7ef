#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"

namespace Engine {

// How a file under the asset root is named in messages: "assets/scenes/Level3.json".
std::string DisplayPath(const std::filesystem::path& root, const std::filesystem::path& file);

// Every .json file below a folder, in a stable order so loading is the same on every machine.
// Anything else named so (a folder, a broken link) is listed too, for its reader to report.
std::vector<std::filesystem::path> JsonFilesUnder(const std::filesystem::path& folder);
// The same for files of another extension (".wav").
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, std::string_view extension);
// Parses authored JSON text; malformed text is one problem in the report.
std::optional<Json> ParseJson(std::string_view text, const std::string& displayName, LoadReport& report);

// Reads a whole file under the asset root or beside it; every file the loaders and the headless
// runner read comes through here. Nothing, with `problem` saying why in a few words, when there is
// no file, a folder, something other than a regular file, or the system refuses ("could not be
// read: permission denied").
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string& problem);

// Reads and parses a JSON file; a missing, unreadable or malformed file is one issue in the report.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName, LoadReport& report);

}  // namespace Engine
