#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_limits.h"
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
// The same, and every link to a folder found below it (which is not searched) into `linkedFolders`.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& folder, std::string_view extension,
                                              std::vector<std::filesystem::path>& linkedFolders);
// For a line about a link to a folder that FilesUnder found.
inline constexpr const char* kLinkedFolderProblem =
    "a link to a folder, which is not searched: put the files themselves below the asset root";

// Why a file below the asset root may not be read because of where it really is: a link (or a
// link on the way) leading out of the root. Empty when it may be read or is not there.
std::string EscapeProblem(const std::filesystem::path& root, const std::filesystem::path& file);
// Parses authored JSON text; malformed text is one problem in the report.
std::optional<Json> ParseJson(std::string_view text, const std::string& displayName, LoadReport& report);

// Reads a whole file under the asset root or beside it; every file the loaders and the headless
// runner read comes through here. Nothing, with `problem` saying why in a few words, when there is
// no file, a folder, something other than a regular file, a file of more than `maxBytes`, or the
// system refuses ("could not be read: permission denied"). Never waits on a pipe or a device.
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::string& problem,
                                        std::uintmax_t maxBytes = kMaxJsonFileBytes);

// Reads and parses a JSON file; a missing, unreadable or malformed file is one issue in the report.
std::optional<Json> ReadJsonFile(const std::filesystem::path& file, const std::string& displayName, LoadReport& report);
// The same for a file below the asset root `root`, refused when it leads out of the root.
std::optional<Json> ReadAssetJson(const std::filesystem::path& root, const std::filesystem::path& file,
                                  const std::string& displayName, LoadReport& report);

}  // namespace Engine
