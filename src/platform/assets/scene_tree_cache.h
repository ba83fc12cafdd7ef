#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/load_report.h"
#include "platform/assets/object_tree.h"
#include "platform/core/scene_object.h"

namespace Engine {

// The scene files one run has read, kept as detached trees, so that loading a scene again (a
// retry, the next level) copies its objects instead of parsing the file and building them anew.
// A kept tree is used while its file has the size and write time it had when read; a file that
// changed, or went, is read again, so whoever writes a scene sees what they wrote. Nothing in a
// kept tree ever runs. Main thread only.
class SceneTreeCache {
public:
  using Reader = std::function<bool(ObjectTree& tree, LoadReport& report)>;

  // Fresh roots of the scene `name` read from `file`: copies of the kept tree when the file is
  // unchanged, else what `read` builds (kept for next time when every component copies and no
  // call holds one of its objects bound in its arguments). False,
  // with every problem in the report, when `read` fails.
  bool Load(std::string_view name, const std::filesystem::path& file, const Reader& read,
            std::vector<std::unique_ptr<SceneObject>>& roots, LoadReport& report);

  // Forgets every kept tree.
  void Clear() { _entries.clear(); }

private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const Stamp&) const = default;
  };
  struct Entry {
    std::filesystem::path file;
    Stamp stamp;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::size_t objects = 0;
  };
  static bool StampOf(const std::filesystem::path& file, Stamp& stamp);

  std::map<std::string, Entry, std::less<>> _entries;
};

}  // namespace Engine
