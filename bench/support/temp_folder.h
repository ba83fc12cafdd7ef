#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace BenchSupport {

// A folder of its own under the system's temporary folder, removed with everything in it when
// the benchmark is done: save files measured on this machine's disk.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cardduel-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    _path = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string File(const std::string& name) const { return (_path / name).string(); }

private:
  std::filesystem::path _path;
};

}  // namespace BenchSupport
