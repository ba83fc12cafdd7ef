#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/load_report.h"
#include "platform/assets/read_context.h"
#include "platform/core/scene_object.h"

namespace Engine {

struct ProjectSettings;
class Template;

// Hashes std::string and std::string_view alike, so lookups by a view need no copy.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// The objects of one scene or template file, built as detached trees: nothing in them has run.
struct ObjectTree {
  std::vector<std::unique_ptr<SceneObject>> roots;
  std::unordered_map<std::string, SceneObject*, StringHash, std::equal_to<>> ids;
  // What each entry of "objects" made, in file order, so checks can say where an object was
  // authored.
  struct Entry {
    SceneObject* object = nullptr;
    const Template* source = nullptr;  // the template it is a copy of, if any
  };
  std::vector<Entry> entries;
  // The size of what was read, copies included, for copies of it to be refused before made.
  TemplateShape shape;
  // A response's arguments name an object of the file ("args": ["#id"]): the call holds it bound,
  // where a copy of the tree cannot point it at its own object, so the file must be read again.
  bool callsBindObjects = false;
};

// Resolves "#id" among the objects of one file's tree and everything else through the project.
class ObjectTreeResolver final : public ReferenceResolver {
public:
  ObjectTreeResolver(const ReferenceResolver& project, const ObjectTree& tree) : _project(project), _tree(tree) {}
  Object* FindAsset(std::string_view name) const override { return _project.FindAsset(name); }
  Template* FindTemplate(std::string_view name) const override { return _project.FindTemplate(name); }
  std::filesystem::path AssetRoot() const override { return _project.AssetRoot(); }
  const TemplateShape* ShapeOf(const Template& source) const override { return _project.ShapeOf(source); }
  std::string MissingTemplateProblem(std::string_view name) const override {
    return _project.MissingTemplateProblem(name);
  }
  SceneObject* FindObject(std::string_view id) const override {
    auto it = _tree.ids.find(id);
    return it == _tree.ids.end() ? nullptr : it->second;
  }

private:
  const ReferenceResolver& _project;
  const ObjectTree& _tree;
};

// Reads {"objects": [...]} in file order: creates every object and component, builds the
// hierarchy, then fills the components' fields, so references may point at any object of the
// file. A file past kMaxObjectsPerFile objects or kMaxHierarchyDepth deep (asset_limits.h) is
// refused before any of it is built. Returns false (and leaves `tree` empty) when anything did not fit; every problem is in the
// report. `project` resolves data assets and templates.
bool ReadObjectTree(const Json& document, const std::string& file, LoadReport& report, const ReferenceResolver& project,
                    const ProjectSettings& settings, ObjectTree& tree);

}  // namespace Engine
