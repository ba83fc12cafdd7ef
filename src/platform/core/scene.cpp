#include "platform/core/scene.h"

namespace Engine {

Scene::Scene(std::string name, int buildIndex, ComponentHost* host)
    : Object(std::move(name)), _buildIndex(buildIndex), _host(host) {}

Scene::~Scene() { _roots.clear(); }

SceneObject& Scene::CreateObject(std::string name) { return AdoptRoot(std::make_unique<SceneObject>(std::move(name))); }

SceneObject& Scene::AdoptRoot(std::unique_ptr<SceneObject> root) {
  SceneObject& adopted = *root;
  adopted._parent = nullptr;
  adopted.ParentChanged();
  _roots.push_back(std::move(root));
  adopted.SetSceneRecursive(this);
  adopted.RefreshState();
  return adopted;
}

SceneObject* Scene::FindObject(std::string_view name) const {
  for (const auto& root : _roots) {
    SceneObject* found = nullptr;
    root->VisitTree([&](SceneObject& object) {
      if (!found && object.Name() == name) found = &object;
    });
    if (found) return found;
  }
  return nullptr;
}

namespace {
// Room for what play adds to a loaded scene: thrown cards and cut pieces become roots, and a cut
// part's parent holds its pieces for a moment, so neither list grows mid-duel.
constexpr std::size_t kRootsRoom = 64;
constexpr std::size_t kChildrenRoom = 8;
}  // namespace

void Scene::MarkLoaded() {
  _roots.reserve(_roots.size() + kRootsRoom);
  for (const auto& root : _roots) {
    root->VisitTree([](SceneObject& object) {
      if (object.ChildCount() > 0) object.ReserveChildren(object.ChildCount() + kChildrenRoom);
    });
  }
  _loaded = true;
  for (std::size_t i = 0; i < _roots.size(); ++i) _roots[i]->RefreshState();
}

}  // namespace Engine
