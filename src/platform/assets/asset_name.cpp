/*
 * Turns asset names into file paths under the asset root and back, with one check deciding which
 * names may become paths.
 */
#include "platform/assets/asset_name.h"

#include <stdexcept>

namespace Engine {

bool IsValidAssetName(std::string_view name) {
  if (name.empty() || name.size() > 200) return false;
  bool partStart = true;
  for (char c : name) {
    if (c == '/') {
      if (partStart) return false;  // a leading slash or an empty part
      partStart = true;
      continue;
    }
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                         c == '-';
    if (!allowed) return false;
    partStart = false;
  }
  // Still true after a trailing slash, so "a/" is refused.
  return !partStart;
}

std::filesystem::path AssetFilePath(const std::filesystem::path& root, std::string_view folder, std::string_view name) {
  if (!IsValidAssetName(name)) {
    throw std::invalid_argument("\"" + std::string(name) +
                                "\" is not an asset name (letters, digits, _ and -, with / between folders)");
  }
  return root / folder / (std::string(name) + ".json");
}

std::string AssetNameOf(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::filesystem::path relative = file.lexically_relative(folder);
  // Only the last extension goes: "a.b.json" becomes "a.b", which IsValidAssetName refuses for its
  // dot.
  relative.replace_extension();
  // Gives '/' between folders on every platform, as asset names require.
  return relative.generic_string();
}

}  // namespace Engine
