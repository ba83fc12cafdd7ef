#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace TestSupport {

// A fresh folder under the system temp folder, removed with everything in it. Tests and
// benchmarks put save files, scripts and traces in it through File(), and an asset root
// "assets/" through Root() and Write(), so messages name files as "assets/scenes/Game.json".
// The asset root is made on first use: a folder that only holds save files holds nothing else.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardduel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
    _root = _path / "assets";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder itself.
  const std::filesystem::path& Path() const { return _path; }
  // A file beside the asset root: File("save.db").
  std::string File(const std::string& name) const { return (_path / name).string(); }

  // The asset root, made if it is not there yet.
  const std::filesystem::path& Root() const {
    std::filesystem::create_directories(_root);
    return _root;
  }
  // Writes a file under the asset root, making its folders: Write("scenes/Game.json", "...").
  void Write(const std::string& relative, const std::string& text) const {
    WriteFile((Root() / relative).string(), text);
  }
  void Remove(const std::string& relative) const { std::filesystem::remove(_root / relative); }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  }
  // Empty when the file is missing.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

private:
  std::filesystem::path _path;
  std::filesystem::path _root;
};

}  // namespace TestSupport
