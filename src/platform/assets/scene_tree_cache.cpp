/*
 * Loads a scene's object trees, by copying a kept tree while the file's stamp still matches and by
 * running the reader otherwise. After a read, the copies go to the caller and the originals stay
 * in the cache, unless the tree cannot be kept.
 */
#include "platform/assets/scene_tree_cache.h"

#include "platform/core/copy.h"

namespace Engine {

bool SceneTreeCache::StampOf(const std::filesystem::path& file, Stamp& stamp) {
  std::error_code ec;
  stamp.size = std::filesystem::file_size(file, ec);
  if (ec) return false;
  stamp.written = std::filesystem::last_write_time(file, ec);
  return !ec;
}

bool SceneTreeCache::Load(std::string_view name, const std::filesystem::path& file, const Reader& read,
                          std::vector<std::unique_ptr<SceneObject>>& roots, LoadReport& report) {
  Stamp stamp;
  // Taken before the reading, so a file changed meanwhile is kept under its old stamp and read
  // again next time.
  const bool stamped = StampOf(file, stamp);
  auto kept = _entries.find(name);
  if (kept != _entries.end() && stamped && kept->second.file == file && kept->second.stamp == stamp) {
    roots = CopyTrees(kept->second.roots, kept->second.objects);
    // No copies from a tree that has roots means copying failed, so the file is read again.
    if (!roots.empty() || kept->second.roots.empty()) return true;
  }
  // Dropped before the read, so a failed read leaves no outdated tree behind.
  if (kept != _entries.end()) _entries.erase(kept);

  ObjectTree tree;
  if (!read(tree, report)) return false;
  // The scene gets copies even the first time, so every load of it is made the same way.
  std::vector<std::unique_ptr<SceneObject>> copies;
  if (!tree.callsBindObjects) copies = CopyTrees(tree.roots, tree.shape.objects);
  if (!stamped || tree.callsBindObjects || (copies.empty() && !tree.roots.empty())) {
    roots = std::move(tree.roots);
    return true;
  }
  roots = std::move(copies);
  Entry& entry = _entries[std::string(name)];
  entry.file = file;
  entry.stamp = stamp;
  entry.roots = std::move(tree.roots);
  entry.objects = tree.shape.objects;
  return true;
}

}  // namespace Engine
