#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace TestSupport {

// A fresh folder under the system temp folder with an asset root "assets/" in it; removed with
// everything in it. Files beside the root (scripts, traces, saves) go through File().
class TempAssetRoot {
public:
  TempAssetRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardduel-assets-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _folder = pattern;
    std::filesystem::create_directories(_folder / "assets");
  }
  ~TempAssetRoot() {
    std::error_code ec;
    std::filesystem::remove_all(_folder, ec);
  }
  TempAssetRoot(const TempAssetRoot&) = delete;
  TempAssetRoot& operator=(const TempAssetRoot&) = delete;

  std::string Root() const { return (_folder / "assets").string(); }
  std::string File(const std::string& name) const { return (_folder / name).string(); }

  // Writes a file under the asset root, making its folders: Write("scenes/Game.json", "...").
  void Write(const std::string& relative, const std::string& text) const { WriteFile(Root() + "/" + relative, text); }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Empty when the file is missing.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  std::filesystem::path _folder;
};

}  // namespace TestSupport
