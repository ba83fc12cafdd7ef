/*
 * Loads what lies under one asset root in a fixed order and answers lookups from the maps filled
 * on the way. Settings come first, then kind assets, data assets without their fields, templates,
 * and last the data assets' fields, because later steps resolve names against what earlier ones
 * stored. Two resolvers wrap the database during the load: one loads a template when another asks
 * for it, the other records which assets a data asset refers to, and the order of the loaded hooks
 * is worked out from that record. Problems gather in a LoadReport and the load goes on with the
 * next file. Scenes are read later, when asked for.
 */
#include "platform/assets/asset_database.h"

#include <algorithm>

#include "platform/assets/asset_kind.h"
#include "platform/assets/asset_name.h"
#include "platform/assets/data_asset_reader.h"
#include "platform/assets/json_file.h"
#include "platform/assets/type_registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace Engine {
namespace fs = std::filesystem;

namespace {

// Notes which data assets a data asset refers to, so loaded hooks can run dependencies first.
class RecordingResolver final : public ReferenceResolver {
public:
  RecordingResolver(const ReferenceResolver& inner, std::set<const DataAsset*>& used) : _inner(inner), _used(used) {}
  Object* FindAsset(std::string_view name) const override {
    Object* found = _inner.FindAsset(name);
    // The cast of a null result is null too, so a name that is not found records no dependency.
    if (auto* asset = dynamic_cast<const DataAsset*>(found)) _used.insert(asset);
    return found;
  }
  Template* FindTemplate(std::string_view name) const override { return _inner.FindTemplate(name); }
  SceneObject* FindObject(std::string_view id) const override { return _inner.FindObject(id); }
  fs::path AssetRoot() const override { return _inner.AssetRoot(); }

private:
  const ReferenceResolver& _inner;
  std::set<const DataAsset*>& _used;
};

// Each linked folder becomes a problem in the report, so a single one is enough to make LoadAll
// return false.
void ReportLinkedFolders(const fs::path& root, const std::vector<fs::path>& folders, LoadReport& report) {
  for (const fs::path& folder : folders) report.Add(DisplayPath(root, folder), "", kLinkedFolderProblem);
}

}  // namespace

// Loads templates on first use, so a template may contain copies of others in any file order.
class AssetDatabase::TemplateLoader final : public ReferenceResolver {
public:
  TemplateLoader(AssetDatabase& database, LoadReport& report) : _database(database), _report(report) {}

  // While templates load, a data asset found here has been made but its fields are not read yet.
  // Reading a template may keep the pointer but must not depend on the asset's contents.
  Object* FindAsset(std::string_view name) const override { return _database.FindAsset(name); }
  SceneObject* FindObject(std::string_view) const override { return nullptr; }
  fs::path AssetRoot() const override { return _database._root; }
  const TemplateShape* ShapeOf(const Template& source) const override { return _database.ShapeOf(source); }
  Template* FindTemplate(std::string_view name) const override {
    if (Template* loaded = _database.FindTemplate(name)) return loaded;
    const std::string key(name);
    // The three checks come before any file access. A failed template is not read and reported
    // again, one still loading would recurse without end, and an invalid name must not be turned
    // into a path.
    if (_failed.contains(key) || IsLoading(key) || !IsValidAssetName(name)) return nullptr;
    const fs::path file = AssetFilePath(_database._root, "prefabs", name);
    // Anything there is read, so a folder or an unreadable file is reported as what it is.
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and goes on to be read. A name with no file is not put in _failed, so each reference
    // to it gets the "no template" message.
    if (fs::symlink_status(file, ec).type() == fs::file_type::not_found) return nullptr;
    // Load passes this loader on as the resolver, so a nested template comes back into
    // FindTemplate before Load returns. The stack therefore holds the path from the outermost
    // template to the one being read, and must be popped on success and failure alike.
    _loading.push_back(key);
    Template* made = Load(key, file);
    _loading.pop_back();
    if (!made) _failed.insert(key);
    return made;
  }
  // A template being loaded that is asked for again holds a copy of itself; one refused already
  // has its own line.
  std::string MissingTemplateProblem(std::string_view name) const override {
    const auto from = std::find(_loading.begin(), _loading.end(), name);
    if (from == _loading.end()) {
      return _failed.contains(std::string(name)) ? std::string() : NoTemplateMessage(name);
    }
    // The chain starts where the repeated name first stands, not at the outermost template. With
    // X, A and B loading and B asking for A, the stack is X, A, B and the message shows "A" → "B"
    // → "A", leaving out X.
    std::string chain;
    for (auto it = from; it != _loading.end(); ++it) chain += "\"" + *it + "\" → ";
    chain += "\"" + std::string(name) + "\"";
    return "a cycle of templates, each holding a copy of the next: " + chain;
  }

private:
  bool IsLoading(const std::string& name) const {
    return std::find(_loading.begin(), _loading.end(), name) != _loading.end();
  }

  // Stores a template only once its whole file has been read and found to hold one root, so a
  // refused one leaves no entry in the maps. Templates nested in it that loaded on the way stay,
  // since each was stored by its own call.
  Template* Load(const std::string& name, const fs::path& file) const {
    const std::string display = DisplayPath(_database._root, file);
    const std::optional<Json> document = ReadAssetJson(_database._root, file, display, _report);
    if (!document) return nullptr;
    ObjectTree tree;
    if (!ReadObjectTree(*document, display, _report, *this, _database._settings, tree)) return nullptr;
    if (tree.roots.size() != 1) {
      _report.Add(display, "/objects", "a template holds one root object; found " + std::to_string(tree.roots.size()));
      return nullptr;
    }
    auto made = std::make_unique<Template>(std::move(tree.roots.front()));
    made->SetName(name);
    // The pointer is taken before ownership moves into _templates. Moving a unique_ptr does not
    // move the object, so the address stays a valid key for _files and _shapes.
    Template* result = made.get();
    _database._files[result] = display;
    _database._shapes[result] = std::move(tree.shape);
    _database._templates.emplace(name, std::move(made));
    return result;
  }

  AssetDatabase& _database;
  LoadReport& _report;
  mutable std::vector<std::string> _loading;  // outermost first
  mutable std::set<std::string> _failed;
};

AssetDatabase::AssetDatabase(fs::path root) : _root(std::move(root)) {}

AssetDatabase::~AssetDatabase() {
  // Templates' components may refer to data assets; let them go first.
  _templates.clear();
  // Data assets can hold references to kind assets, since FindAsset serves both, so they go before
  // them. Left to the order of the members, the kind assets would be destroyed first.
  _assets.clear();
  _kindAssets.clear();
}

bool AssetDatabase::LoadAll(LoadReport& report, bool runLoadedHooks) {
  // Success is judged by whether the count grew, so problems already in the caller's report do not
  // matter: a report that comes in with 2 and leaves with 2 is a successful load.
  const std::size_t before = report.Count();
  _settings = LoadProjectSettings(_root, report);
  LoadKindAssets(report);

  // Data assets are made first and filled last: templates refer to them and they to templates.
  struct PendingAsset {
    DataAsset* asset;
    Json document;
    std::string display;
  };
  std::vector<PendingAsset> pending;
  const fs::path dataFolder = _root / "data";
  std::vector<fs::path> linkedFolders;
  const std::vector<fs::path> dataFiles = FilesUnder(dataFolder, ".json", linkedFolders);
  ReportLinkedFolders(_root, linkedFolders, report);
  for (const fs::path& file : dataFiles) {
    const std::string display = DisplayPath(_root, file);
    const std::string name = AssetNameOf(dataFolder, file);
    if (!IsValidAssetName(name)) {
      report.Add(display, "", "the file name is not an asset name (letters, digits, _ and -, with / between folders)");
      continue;
    }
    std::optional<Json> document = ReadAssetJson(_root, file, display, report);
    if (!document) continue;
    std::unique_ptr<DataAsset> created = CreateDataAsset(*document, name, display, report);
    if (!created) continue;
    DataAsset* asset = created.get();
    _assets.emplace(name, std::move(created));
    _files[asset] = display;
    pending.push_back({asset, std::move(*document), display});
  }

  LoadTemplates(report);

  for (PendingAsset& item : pending) {
    // The recorder fills this asset's own dependency set while its fields are read. HookOrder
    // needs these sets, so it can run only after this loop.
    RecordingResolver resolver(*this, _dependencies[item.asset]);
    ReadDataAssetFields(item.document, *item.asset, item.display, report, resolver);
  }

  _order = HookOrder();
  const bool ok = report.Count() == before;
  // Hooks wait until the fields of all pending assets are read, so a hook can use the assets it
  // refers to. One problem anywhere in the load keeps all of them from running.
  if (ok && runLoadedHooks) {
    for (DataAsset* asset : _order) asset->OnLoaded();
  }
  return ok;
}

void AssetDatabase::LoadKindAssets(LoadReport& report) {
  for (const AssetKind* kind : AssetKinds()) {
    const fs::path folder = _root / kind->folder;
    std::vector<fs::path> linkedFolders;
    const std::vector<fs::path> files = FilesUnder(folder, kind->extension, linkedFolders);
    ReportLinkedFolders(_root, linkedFolders, report);
    for (const fs::path& file : files) {
      const std::string display = DisplayPath(_root, file);
      const std::string name = AssetNameOf(folder, file);
      if (!IsValidAssetName(name)) {
        report.Add(display, "",
                   "the file name is not an asset name (letters, digits, _ and -, with / between folders)");
        continue;
      }
      // The kinds' readers (sounds) are not kept from a pipe or from following a link out.
      if (std::string problem = EscapeProblem(_root, file); !problem.empty()) {
        report.Add(display, "", std::move(problem));
        continue;
      }
      std::error_code ec;
      const fs::file_type type = fs::status(file, ec).type();
      // Opening a pipe that nobody writes to could block the load for good. Folders and missing
      // files pass this test and are left to the kind's reader; fs::status follows links, so a
      // link without a target counts as missing here.
      if (type != fs::file_type::regular && type != fs::file_type::directory && type != fs::file_type::not_found) {
        report.Add(display, "", "not a regular file (a device, pipe or socket)");
        continue;
      }
      // The reader resolves names through this database, which at this point holds only the kind
      // assets stored so far. A kind whose files refer to another kind therefore has to come after
      // it in AssetKinds().
      std::unique_ptr<DataAsset> made = kind->load(file, display, name, *this, report);
      if (!made) continue;
      made->SetName(name);
      _files[made.get()] = display;
      _kindAssets.emplace(AssetKindKey(*kind, name), std::move(made));
    }
  }
}

void AssetDatabase::LoadTemplates(LoadReport& report) {
  TemplateLoader loader(*this, report);
  const fs::path folder = _root / "prefabs";
  std::vector<fs::path> linkedFolders;
  const std::vector<fs::path> files = FilesUnder(folder, ".json", linkedFolders);
  ReportLinkedFolders(_root, linkedFolders, report);
  for (const fs::path& file : files) {
    const std::string name = AssetNameOf(folder, file);
    if (!IsValidAssetName(name)) {
      report.Add(DisplayPath(_root, file), "",
                 "the file name is not an asset name (letters, digits, _ and -, with / between folders)");
      continue;
    }
    // The result is not needed: the loader stores the template or reports why not. One already
    // loaded because an earlier file contains it is found at once, and the shared loader remembers
    // failures between files.
    loader.FindTemplate(name);
  }
}

std::vector<DataAsset*> AssetDatabase::HookOrder() const {
  std::vector<DataAsset*> order;
  std::set<const DataAsset*> visited;
  // Depth first in name order, dependencies too (their set is ordered by address); a cycle is
  // broken where it closes.
  std::function<void(DataAsset*)> visit = [&](DataAsset* asset) {
    // Marking the asset before its dependencies are visited is what ends the recursion on a cycle.
    // If A and B refer to each other and A is visited first, B finds A marked and is added first,
    // giving B, A.
    if (!visited.insert(asset).second) return;
    auto it = _dependencies.find(asset);
    if (it != _dependencies.end()) {
      std::vector<DataAsset*> dependencies;
      for (const DataAsset* dependency : it->second) dependencies.push_back(const_cast<DataAsset*>(dependency));
      std::sort(dependencies.begin(), dependencies.end(),
                [](const DataAsset* a, const DataAsset* b) { return a->Name() < b->Name(); });
      for (DataAsset* dependency : dependencies) visit(dependency);
    }
    // An asset is added after its dependencies: if A refers to C and B, the sorted visit gives B,
    // C, A.
    order.push_back(asset);
  };
  for (const auto& [name, asset] : _assets) visit(asset.get());
  return order;
}

Object* AssetDatabase::FindAsset(std::string_view name) const {
  // A colon marks a kind reference such as "animator:Player". Data asset names cannot contain one,
  // so the two maps never compete for a name.
  if (name.find(':') != std::string_view::npos) {
    auto kindIt = _kindAssets.find(name);
    return kindIt == _kindAssets.end() ? nullptr : kindIt->second.get();
  }
  auto it = _assets.find(name);
  return it == _assets.end() ? nullptr : it->second.get();
}

// Shapes are keyed by the template's address, so only a template stored by this database has one;
// for another object, even one with the same name, the result is null.
const TemplateShape* AssetDatabase::ShapeOf(const Template& source) const {
  auto it = _shapes.find(&source);
  return it == _shapes.end() ? nullptr : &it->second;
}

Template* AssetDatabase::FindTemplate(std::string_view name) const {
  auto it = _templates.find(name);
  return it == _templates.end() ? nullptr : it->second.get();
}

std::vector<const Template*> AssetDatabase::Templates() const {
  std::vector<const Template*> templates;
  for (const auto& [name, t] : _templates) templates.push_back(t.get());
  return templates;
}

std::string AssetDatabase::FileOf(const Object& object) const {
  auto it = _files.find(&object);
  return it == _files.end() ? std::string() : it->second;
}

bool AssetDatabase::ReadScene(std::string_view name, ObjectTree& tree, LoadReport& report) const {
  // An invalid name is refused before a path is made from it, so the report names the scene itself
  // instead of a file.
  if (!IsValidAssetName(name)) {
    report.Add("scene \"" + std::string(name) + "\"", "", "not a scene name (letters, digits, _ and -, with /)");
    return false;
  }
  const fs::path file = AssetFilePath(_root, "scenes", name);
  const std::string display = DisplayPath(_root, file);
  const std::optional<Json> document = ReadAssetJson(_root, file, display, report);
  if (!document) return false;
  return ReadObjectTree(*document, display, report, *this, _settings, tree);
}

bool AssetDatabase::ReadTemplate(std::string_view name, ObjectTree& tree, LoadReport& report) const {
  const Template* loaded = FindTemplate(name);
  if (!loaded) {
    report.Add("template \"" + std::string(name) + "\"", "", "no such template");
    return false;
  }
  const std::string display = FileOf(*loaded);
  const std::optional<Json> document = ReadAssetJson(_root, AssetFilePath(_root, "prefabs", name), display, report);
  if (!document) return false;
  return ReadObjectTree(*document, display, report, *this, _settings, tree);
}

void AssetDatabase::RegisterSceneFactories(SceneManager& scenes) const {
  for (const std::string& name : _settings.scenes) {
    // A name that is no scene's has no file to look at: the read reports it.
    fs::path file = IsValidAssetName(name) ? AssetFilePath(_root, "scenes", name) : fs::path();
    // The factory runs later, when the scene loads, so it keeps its own copies of the name and
    // path. It holds the database by pointer, which must therefore outlive its use by the scene
    // manager.
    scenes.RegisterSceneFactory(name, [this, name, file = std::move(file)](Scene& scene) {
      LoadReport report;
      std::vector<std::unique_ptr<SceneObject>> roots;
      const auto read = [this, &name](ObjectTree& tree, LoadReport& problems) {
        return ReadScene(name, tree, problems);
      };
      // The roots gather in a local list and the throw comes before the first is adopted, so a
      // scene that fails to read gets none of its objects.
      if (!_sceneTrees.Load(name, file, read, roots, report)) throw LoadError(std::move(report));
      for (auto& root : roots) scene.AdoptRoot(std::move(root));
    });
  }
}

}  // namespace Engine
