#include "platform/assets/validator.h"

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_name.h"
#include "platform/assets/json_file.h"
#include "platform/assets/object_tree.h"
#include "platform/assets/type_registry.h"
#include "platform/core/scene.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// A check that throws says so in the report instead of ending the whole run.
template <class Check>
void RunGuarded(ValidationContext& context, const std::string& what, Check&& check) {
  try {
    check();
  } catch (const std::exception& e) {
    context.Error("the check of " + what + " failed: " + e.what());
  }
}

// Finds the entry of a file that authors an object: its own entry, or for a component or a part
// of a template copy the nearest entry above it. It holds a pointer for every object of the file,
// so it is not copyable: contexts reach it through Locate(), which refers to it.
class EntryLocator {
public:
  explicit EntryLocator(const ObjectTree& tree) {
    for (std::size_t i = 0; i < tree.entries.size(); ++i) {
      const ObjectTree::Entry& entry = tree.entries[i];
      const std::string pointer = "/objects/" + std::to_string(i);
      _pointers[entry.object] = pointer;
      if (entry.source) continue;
      const auto& components = entry.object->Components();
      for (std::size_t c = 0; c < components.size(); ++c) {
        _pointers[components[c].get()] = pointer + "/components/" + std::to_string(c);
      }
    }
  }

  std::string operator()(const Object& object) const {
    if (auto it = _pointers.find(&object); it != _pointers.end()) return it->second;
    const SceneObject* owner = dynamic_cast<const SceneObject*>(&object);
    if (const auto* component = dynamic_cast<const Component*>(&object)) owner = &component->GetSceneObject();
    for (const SceneObject* at = owner; at; at = at->Parent()) {
      if (auto it = _pointers.find(at); it != _pointers.end()) return it->second;
    }
    return {};
  }

  EntryLocator(const EntryLocator&) = delete;
  EntryLocator& operator=(const EntryLocator&) = delete;

  // Every context of the file copies this; it is as cheap to copy as a pointer.
  ValidationContext::Locator Locate() const {
    return [this](const Object& object) { return (*this)(object); };
  }

private:
  std::unordered_map<const Object*, std::string> _pointers;
};

void CheckObject(const Object& object, ValidationContext& context) {
  if (const TypeInfo* type = TypeRegistry::Instance().TypeOf(object)) CheckInstance(*type, &object, context);
}

// Every object of a template or scene file, with its transform and components; template copies
// only as the object they were made into, since their parts are checked in the template's file.
void CheckTree(const ObjectTree& tree, const std::string& file, const ValidationContext::Locator& locate,
               LoadReport& report) {
  for (std::size_t i = 0; i < tree.entries.size(); ++i) {
    const ObjectTree::Entry& entry = tree.entries[i];
    const std::string pointer = "/objects/" + std::to_string(i);
    ValidationContext context(report, file, pointer, locate);
    CheckObject(*entry.object, context);
    CheckObject(entry.object->GetTransform(), context);
    if (entry.source) continue;
    const auto& components = entry.object->Components();
    for (std::size_t c = 0; c < components.size(); ++c) {
      ValidationContext componentContext = context.At("/components/" + std::to_string(c));
      CheckObject(*components[c], componentContext);
    }
  }
}

std::set<std::string> FilesWithProblems(const LoadReport& report) {
  std::set<std::string> files;
  for (const LoadIssue& problem : report.Issues()) files.insert(problem.file);
  return files;
}

void CheckDataAssets(const AssetDatabase& database, const std::set<std::string>& failedFiles, LoadReport& report) {
  std::vector<const DataAsset*> assets(database.Assets().begin(), database.Assets().end());
  std::sort(assets.begin(), assets.end(), [](const DataAsset* a, const DataAsset* b) { return a->Name() < b->Name(); });
  for (const DataAsset* asset : assets) {
    const std::string file = database.FileOf(*asset);
    if (failedFiles.contains(file)) continue;
    ValidationContext context(report, file);
    CheckObject(*asset, context);
  }
  // Assets of the registered kinds (sounds, clips, controllers), by their reference text.
  for (const auto& [key, asset] : database.KindAssets()) {
    const std::string file = database.FileOf(*asset);
    if (failedFiles.contains(file)) continue;
    ValidationContext context(report, file);
    CheckObject(*asset, context);
  }
}

void CheckTemplates(const AssetDatabase& database, LoadReport& report) {
  for (const Template* loaded : database.Templates()) {
    ObjectTree tree;
    if (!database.ReadTemplate(loaded->Name(), tree, report)) continue;
    const EntryLocator locator(tree);
    CheckTree(tree, database.FileOf(*loaded), locator.Locate(), report);
  }
}

// The scenes to check, each with its build index (-1 for files the build list leaves out).
std::map<std::string, int> ScenesToCheck(const fs::path& root, const ProjectSettings& settings, LoadReport& report) {
  std::map<std::string, int> scenes;
  std::set<std::string> listed;
  const std::string projectFile = DisplayPath(root, root / "project.json");
  for (std::size_t i = 0; i < settings.scenes.size(); ++i) {
    const std::string& name = settings.scenes[i];
    const std::string pointer = "/scenes/" + std::to_string(i);
    if (!IsValidAssetName(name)) continue;  // the project's loader has said so
    if (!listed.insert(name).second) {
      report.Add(projectFile, pointer,
                 "\"" + name + "\" is in the build list twice; scenes load by name, so only the first counts");
      continue;
    }
    // Whatever is there is read, so a folder or an unreadable file is reported as what it is.
    std::error_code ec;
    const fs::path file = AssetFilePath(root, "scenes", name);
    if (fs::status(file, ec).type() != fs::file_type::not_found) {
      scenes.emplace(name, static_cast<int>(i));
    } else {
      report.Add(projectFile, pointer, "the build scene \"" + name + "\" has no file " + DisplayPath(root, file));
    }
  }
  const fs::path folder = root / "scenes";
  std::vector<fs::path> linkedFolders;
  const std::vector<fs::path> files = FilesUnder(folder, ".json", linkedFolders);
  for (const fs::path& linked : linkedFolders) report.Add(DisplayPath(root, linked), "", kLinkedFolderProblem);
  for (const fs::path& file : files) {
    const std::string name = AssetNameOf(folder, file);
    if (!IsValidAssetName(name)) {
      report.Add(DisplayPath(root, file), "",
                 "the file name is not an asset name (letters, digits, _ and -, with / between folders)");
      continue;
    }
    scenes.emplace(name, -1);
  }
  return scenes;
}

void CheckScene(const AssetDatabase& database, const std::string& name, int buildIndex, LoadReport& report) {
  ObjectTree tree;
  if (!database.ReadScene(name, tree, report)) return;
  const std::string file = DisplayPath(database.Root(), AssetFilePath(database.Root(), "scenes", name));
  const EntryLocator locator(tree);
  const ValidationContext::Locator locate = locator.Locate();
  CheckTree(tree, file, locate, report);

  Scene scene(name, buildIndex);
  for (auto& root : tree.roots) scene.AdoptRoot(std::move(root));
  for (const TypeRegistry::SceneCheck& check : TypeRegistry::Instance().SceneChecks()) {
    ValidationContext context(report, file, {}, locate);
    RunGuarded(context, "the scene", [&] { check(scene, context); });
  }
}

}  // namespace

void CheckInstance(const TypeInfo& type, const void* instance, ValidationContext& context) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  for (const FieldInfo* field : registry.Fields(type)) {
    if (field->required && field->isEmpty && field->isEmpty(instance)) {
      context.ErrorAt("/" + field->name, "required reference " + field->name + " of " + type.name + " is empty");
    }
    if (field->visitRecords) {
      field->visitRecords(instance, [&](const TypeInfo& recordType, const void* record, const std::string& pointer) {
        ValidationContext recordContext = context.At("/" + field->name + pointer);
        CheckInstance(recordType, record, recordContext);
      });
    }
  }
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = &type; t; t = registry.Base(*t)) chain.push_back(t);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const TypeInfo& checked = **it;
    if (checked.validate) RunGuarded(context, checked.name, [&] { checked.validate(instance, context); });
  }
}

ValidationSummary ValidateAssetRoot(const fs::path& root, LoadReport& report) {
  ValidationSummary summary;
  LoadReport found;
  {
    AssetDatabase database(root);
    database.LoadAll(found, /*runLoadedHooks=*/false);
    const std::set<std::string> failedFiles = FilesWithProblems(found);
    CheckDataAssets(database, failedFiles, found);
    // Without the project's tags, layers and scenes, the templates' and scenes' checks would only
    // report what follows from that.
    std::map<std::string, int> scenes;
    if (database.Settings().known) {
      CheckTemplates(database, found);
      scenes = ScenesToCheck(root, database.Settings(), found);
      for (const auto& [name, buildIndex] : scenes) CheckScene(database, name, buildIndex, found);
    } else {
      found.Add(database.Settings().file, "", "the templates and scenes are checked once this file reads");
    }
    summary = {database.Assets().size(), database.Templates().size(), scenes.size()};
  }
  // By file, the project's first: the other files' problems may follow from its.
  std::vector<LoadIssue> problems = found.Issues();
  const std::string projectFile = DisplayPath(root, root / "project.json");
  std::stable_sort(problems.begin(), problems.end(), [&projectFile](const LoadIssue& a, const LoadIssue& b) {
    const bool aProject = a.file == projectFile, bProject = b.file == projectFile;
    return aProject != bProject ? aProject : a.file < b.file;
  });
  for (LoadIssue& problem : problems)
    report.Add(std::move(problem.file), std::move(problem.pointer), std::move(problem.message));
  report.CountUnkept(found.Unkept());
  return summary;
}

}  // namespace Engine
