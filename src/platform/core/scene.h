#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace Engine {

// A set of root objects loaded together. Scenes are made by the scene manager from the factory
// registered for their name; until the factory is done the scene is not loaded and nothing in it
// runs.
class Scene final : public Object {
public:
  // `host` runs the components of the scene's objects once it is loaded; a scene without one
  // (a test's, a tool's) runs only their Awake, OnEnable, OnDisable and OnDestroy.
  Scene(std::string name, int buildIndex, ComponentHost* host = nullptr);
  ~Scene() override;

  // Index in the build's scene list, or -1 for a scene made at run time.
  int BuildIndex() const { return _buildIndex; }
  bool IsLoaded() const { return _loaded; }

  // Creates an empty active root object.
  SceneObject& CreateObject(std::string name);
  // Takes over a detached tree (a fresh copy) as the last root.
  SceneObject& AdoptRoot(std::unique_ptr<SceneObject> root);
  const std::vector<std::unique_ptr<SceneObject>>& RootObjects() const { return _roots; }
  std::size_t RootCount() const { return _roots.size(); }
  // Makes room for this many roots in all: for objects that become roots in play.
  void ReserveRoots(std::size_t count) { _roots.reserve(count); }
  // The first object with this name, roots first then depth first; or none.
  SceneObject* FindObject(std::string_view name) const;

  ComponentHost* Host() const { return _host; }

private:
  // Objects move in and out of the roots; the scene manager loads and unloads the scene.
  friend class SceneObject;
  friend class SceneManager;

  void MarkLoaded();
  void MarkUnloaded() { _loaded = false; }

  int _buildIndex = -1;
  ComponentHost* _host = nullptr;
  bool _loaded = false;
  std::vector<std::unique_ptr<SceneObject>> _roots;
};

}  // namespace Engine
