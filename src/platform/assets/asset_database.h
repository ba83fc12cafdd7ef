#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/load_report.h"
#include "platform/assets/object_tree.h"
#include "platform/assets/project_settings.h"
#include "platform/assets/read_context.h"
#include "platform/assets/scene_tree_cache.h"
#include "platform/core/data_asset.h"
#include "platform/core/template.h"

namespace Engine {

class SceneManager;

// Everything authored under one asset root: the project settings, every data asset and template
// (loaded once, kept for the run) and the scenes, read from their files when loaded.
//
//   assets/project.json        build scenes, tags, layers, fixed step
//   assets/data/NAME.json      one data asset: {"type": "Currency", ...}
//   assets/prefabs/NAME.json   one template: {"objects": [...]} with one root
//   assets/scenes/NAME.json    one scene: {"objects": [...]}
// and the files of every registered asset kind (animators/, clips/, sounds/ ...), referenced as
// "prefix:NAME" (see asset_kind.h).
class AssetDatabase final : public ReferenceResolver {
public:
  explicit AssetDatabase(std::filesystem::path root);
  ~AssetDatabase() override;

  // Reads the project, every data asset and every template; every problem goes to the report.
  // When nothing failed and `runLoadedHooks` is set, each data asset's OnLoaded runs, dependencies
  // first. Returns whether nothing failed.
  bool LoadAll(LoadReport& report, bool runLoadedHooks = true);

  const std::filesystem::path& Root() const { return _root; }
  const ProjectSettings& Settings() const { return _settings; }

  Object* FindAsset(std::string_view name) const override;
  Template* FindTemplate(std::string_view name) const override;
  const TemplateShape* ShapeOf(const Template& source) const override;
  SceneObject* FindObject(std::string_view) const override { return nullptr; }
  std::filesystem::path AssetRoot() const override { return _root; }
  template <class T>
  T* Get(std::string_view name) const {
    return dynamic_cast<T*>(FindAsset(name));
  }
  // Assets of the registered kinds ("animator:Player"), by their reference text.
  const std::map<std::string, std::unique_ptr<DataAsset>, std::less<>>& KindAssets() const { return _kindAssets; }
  // In the order their loaded hooks ran (or would run).
  const std::vector<DataAsset*>& Assets() const { return _order; }
  std::vector<const Template*> Templates() const;
  // The file an asset or template came from, for messages.
  std::string FileOf(const Object& object) const;

  // Reads a scene's file into detached trees. False, with every problem in the report, when the
  // file is missing or does not fit.
  bool ReadScene(std::string_view name, ObjectTree& tree, LoadReport& report) const;
  // Reads a loaded template's file again into detached trees, for checks that need to know where
  // each of its objects was authored.
  bool ReadTemplate(std::string_view name, ObjectTree& tree, LoadReport& report) const;
  // Makes every scene of the build list load from its file. A scene that does not fit is refused
  // whole with its problems as the error, and nothing else changes. A scene loaded again while its
  // file is unchanged is copied from what the first load read.
  void RegisterSceneFactories(SceneManager& scenes) const;

private:
  class TemplateLoader;

  void LoadDataAssets(LoadReport& report);
  void LoadKindAssets(LoadReport& report);
  void LoadTemplates(LoadReport& report);
  std::vector<DataAsset*> HookOrder() const;

  std::filesystem::path _root;
  ProjectSettings _settings;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> _assets;
  std::map<std::string, std::unique_ptr<DataAsset>, std::less<>> _kindAssets;
  std::map<std::string, std::unique_ptr<Template>, std::less<>> _templates;
  std::map<const Object*, std::string> _files;
  std::map<const Template*, TemplateShape> _shapes;
  std::map<const DataAsset*, std::set<const DataAsset*>> _dependencies;
  std::vector<DataAsset*> _order;
  // The scenes the factories have read; their copies are what a load adopts.
  mutable SceneTreeCache _sceneTrees;
};

}  // namespace Engine
