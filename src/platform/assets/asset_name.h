#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine {

// Names of authored files come from other files and the command line, so they are checked
// before they become paths: letters, digits, '_' and '-', with '/' between subfolder names. No
// empty parts, no "..", nothing absolute.
bool IsValidAssetName(std::string_view name);

// root/folder/NAME.json for a valid name; throws std::invalid_argument for any other.
std::filesystem::path AssetFilePath(const std::filesystem::path& root, std::string_view folder, std::string_view name);

// The name of an asset file relative to its folder, without ".json": "events/OnGameWon".
std::string AssetNameOf(const std::filesystem::path& folder, const std::filesystem::path& file);

}  // namespace Engine
