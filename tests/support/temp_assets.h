#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace TestSupport {

// An asset root in a temporary folder that the test fills with files and that is removed after.
class TempAssets {
public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardduel-assets-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _base = pattern;
    _root = _base / "assets";
    std::filesystem::create_directories(_root);
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(_base, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  // Writes a file relative to the asset root, e.g. "scenes/Game.json".
  void Write(const std::string& relative, const std::string& text) const {
    const std::filesystem::path file = _root / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  void Remove(const std::string& relative) const { std::filesystem::remove(_root / relative); }

  const std::filesystem::path& Root() const { return _root; }

private:
  std::filesystem::path _base;
  std::filesystem::path _root;
};

}  // namespace TestSupport
