#pragma once

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace TestSupport {

// A throw-away asset root, .../assets under a fresh temp folder, so messages name files as
// "assets/scenes/Game.json". Removed with everything in it.
class AssetRoot {
public:
  AssetRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardduel-assets-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _folder = pattern;
    _root = _folder / "assets";
    std::filesystem::create_directories(_root);
  }
  ~AssetRoot() {
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
  }
  AssetRoot(const AssetRoot&) = delete;
  AssetRoot& operator=(const AssetRoot&) = delete;

  const std::filesystem::path& Path() const { return _root; }

  // Writes a file below the root ("scenes/Game.json"), making its folders.
  void Write(const std::string& file, const std::string& text) const {
    const std::filesystem::path path = _root / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }

private:
  std::filesystem::path _folder;
  std::filesystem::path _root;
};

}  // namespace TestSupport
