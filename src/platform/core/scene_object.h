#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_list.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace Engine {

class Scene;

// An object in a scene: name, tag, layer, an active switch, a transform and components. It owns
// its components and its children. An object is active in the hierarchy when it and all its
// ancestors are active; it is live when it is also in a loaded scene, and only live objects run
// their components' lifecycle.
class SceneObject final : public Object {
public:
  explicit SceneObject(std::string name = "SceneObject");
  ~SceneObject() override;
  SceneObject(const SceneObject&) = delete;

  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }

  // The id the object has in the file it was loaded from ("#id" references, scripts); empty for
  // objects made in code.
  const std::string& FileId() const { return _fileId; }
  void SetFileId(std::string id) { _fileId = std::move(id); }

  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer) { _layer = layer; }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  // Runs OnEnable or OnDisable on this object and its descendants, parent first, as their
  // activity changes.
  void SetActive(bool active);
  bool IsLive() const { return _live; }
  bool IsBeingDestroyed() const { return _destroying; }

  // The scene that holds the object, or none for a template's stored tree.
  Scene* GetScene() const { return _scene; }

  // Adds a component; on a live object its Awake and OnEnable run before this returns.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Component& AttachComponent(std::unique_ptr<Component> component);
  // Makes room for this many components in all, so adding them grows the list once at most.
  void ReserveComponents(std::size_t count) { _components.reserve(count); }
  // The same for children: for an object that things are parented to in play.
  void ReserveChildren(std::size_t count) { _children.reserve(count); }

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // This object first, then its descendants depth first; inactive ones only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Calls fn(T&) for each of them in the same order, without gathering them first: for lookups
  // made every frame, which must not allocate.
  template <class T, class Fn>
  void ForEachComponentInChildren(Fn&& fn, bool includeInactive = false) const;
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent() const;
  const ComponentList& Components() const { return _components; }

  SceneObject* Parent() const { return _parent; }
  std::size_t ChildCount() const { return _children.size(); }
  SceneObject& Child(std::size_t index) const { return *_children.at(index); }
  const std::vector<std::unique_ptr<SceneObject>>& Children() const { return _children; }
  // Creates an empty child at the local origin.
  SceneObject& CreateChild(std::string name);
  // Takes over a detached tree (a fresh copy) as the last child, keeping its local pose.
  SceneObject& AdoptChild(std::unique_ptr<SceneObject> child);
  // Reparents; with no parent the object becomes a root of its scene.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  bool IsDescendantOf(const SceneObject& ancestor) const;
  // Visits this object and its descendants depth first, parent before children.
  template <class Fn>
  void VisitTree(Fn&& fn) const;

  // Ties a subscription or timer to this object: it is disposed when the object is destroyed.
  void BindToLifetime(Disposable handle) { _lifetime.Add(std::move(handle)); }

  // The host that runs the components of the object's scene, or none outside a runtime's scene.
  ComponentHost* Host() const;

private:
  // The scene holds the roots; immediate destruction takes trees and components apart.
  friend class Scene;
  friend void Detail::DestroyTreeNow(SceneObject& root);
  friend void Detail::DestroyComponentNow(Component& component);

  void RefreshState();
  void SetSceneRecursive(Scene* scene);
  std::unique_ptr<SceneObject> DetachFromContainer();
  void DropComponent(const Component& component);
  // The world pose follows a new parent: a change for the transform's stamps.
  void ParentChanged() { _transform.MarkChanged(); }

  Transform _transform;
  std::string _fileId;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _live = false;
  bool _destroying = false;
  Scene* _scene = nullptr;
  SceneObject* _parent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> _children;
  ComponentList _components;
  CompositeDisposable _lifetime;
};

namespace Detail {
// Immediate destruction, for the runtime's destruction step and scene unloads; game code uses
// Destroy, which waits for the end of the frame.
//
// A tree: every subscription bound to its objects' lifetimes is disposed first, then OnDisable
// parent first, then OnDestroy children before parents and last added first, and the tree is
// freed if a scene or parent holds it.
void DestroyTreeNow(SceneObject& root);
// One component: OnDisable, OnDestroy, and its object lets it go.
void DestroyComponentNow(Component& component);
}  // namespace Detail

template <class T>
T* SceneObject::GetComponent() const {
  if constexpr (std::is_same_v<T, Transform>) {
    return const_cast<Transform*>(&_transform);
  } else {
    for (const auto& component : _components) {
      if (component->_destroying) continue;
      if (auto* match = dynamic_cast<T*>(component.get())) return match;
    }
    return nullptr;
  }
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
  std::vector<T*> found;
  if constexpr (std::is_same_v<T, Transform>) {
    found.push_back(const_cast<Transform*>(&_transform));
  } else {
    for (const auto& component : _components) {
      if (component->_destroying) continue;
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
  }
  return found;
}

template <class Fn>
void SceneObject::VisitTree(Fn&& fn) const {
  fn(const_cast<SceneObject&>(*this));
  for (const auto& child : _children) child->VisitTree(fn);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  if (T* own = GetComponent<T>()) return own;
  for (const auto& child : _children) {
    if (T* found = child->GetComponentInChildren<T>(includeInactive)) return found;
  }
  return nullptr;
}

template <class T, class Fn>
void SceneObject::ForEachComponentInChildren(Fn&& fn, bool includeInactive) const {
  static_assert(!std::is_same_v<T, Transform>);
  VisitTree([&](SceneObject& object) {
    if (!includeInactive && !object.ActiveInHierarchy()) return;
    for (const auto& component : object._components) {
      if (component->_destroying) continue;
      if (auto* match = dynamic_cast<T*>(component.get())) fn(*match);
    }
  });
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> found;
  VisitTree([&](SceneObject& object) {
    if (!includeInactive && !object.ActiveInHierarchy()) return;
    for (T* match : object.GetComponents<T>()) found.push_back(match);
  });
  return found;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* object = this; object; object = object->_parent) {
    if (T* found = object->GetComponent<T>()) return found;
  }
  return nullptr;
}

template <class T>
T* Component::GetComponent() const {
  return _owner ? _owner->GetComponent<T>() : nullptr;
}

}  // namespace Engine
