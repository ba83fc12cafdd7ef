#include "platform/core/scene_object.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace Engine {

const Disposable& Disposable::AddTo(SceneObject& owner) const {
  owner.BindToLifetime(*this);
  return *this;
}

const Disposable& Disposable::AddTo(CompositeDisposable& composite) const {
  composite.Add(*this);
  return *this;
}

SceneObject::SceneObject(std::string name) : Object(std::move(name)) { _transform._owner = this; }

// The explicit clears fix the order. Left to themselves, members are destroyed in reverse order of
// declaration, so _lifetime and _components would go before _children.
SceneObject::~SceneObject() {
  // Children and components go first, while this object is still whole.
  _children.clear();
  _components.clear();
  _transform._owner = nullptr;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  // Under an inactive parent this changes nothing further: both cached flags stay false and no
  // callback runs until the parent is activated.
  RefreshState();
}

void SceneObject::RefreshState() {
  // Reads the parent's cached flag rather than climbing the tree, so a parent has to be refreshed
  // before its children.
  const bool activeInHierarchy = _activeSelf && (!_parent || _parent->_activeInHierarchy);
  const bool live = activeInHierarchy && _scene && _scene->IsLoaded() && !_destroying;
  // With neither flag changed the walk stops here and the subtree is not visited.
  if (activeInHierarchy == _activeInHierarchy && live == _live) return;
  // Stored before any callback, so components and children work from the new values.
  _activeInHierarchy = activeInHierarchy;
  _live = live;
  // Parent first, components in order. Callbacks may change this object or its children, so
  // walk by index and let each step look at the current state again.
  for (std::size_t i = 0; i < _components.size(); ++i) {
    _components[i]->RefreshState();
  }
  for (std::size_t i = 0; i < _children.size(); ++i) {
    _children[i]->RefreshState();
  }
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  Component& added = *component;
  added._owner = this;
  // Owner and list entry are in place before RefreshState, so an Awake it triggers can already
  // look up this component and its siblings. The reference stays good if the list grows, since the
  // component itself does not move.
  _components.push_back(std::move(component));
  added.RefreshState();
  return added;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  return AdoptChild(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject& SceneObject::AdoptChild(std::unique_ptr<SceneObject> child) {
  SceneObject& adopted = *child;
  adopted._parent = this;
  adopted.ParentChanged();
  _children.push_back(std::move(child));
  // The scene comes before RefreshState because being live depends on it. A fresh child starts out
  // as active, and under an inactive parent the refresh corrects that.
  adopted.SetSceneRecursive(_scene);
  adopted.RefreshState();
  return adopted;
}

void SceneObject::SetSceneRecursive(Scene* scene) {
  // Stores the pointer only. The live flags are out of date until the caller runs RefreshState.
  VisitTree([scene](SceneObject& object) { object._scene = scene; });
}

ComponentHost* SceneObject::Host() const { return _scene ? _scene->Host() : nullptr; }

void SceneObject::DropComponent(const Component& component) {
  auto it = std::find_if(_components.begin(), _components.end(), [&](const auto& c) { return c.get() == &component; });
  // Erasing frees the component, so the reference passed in is dead afterwards. A component not in
  // the list is ignored.
  if (it != _components.end()) _components.erase(it);
}

void Detail::DestroyTreeNow(SceneObject& root) {
  if (root._destroying) return;
  // The list of the tree's objects reuses the room of the last destruction's (a scene unload
  // takes many trees apart); one started from an OnDestroy inside it finds none and makes its own.
  static std::vector<Ref<SceneObject>> spare;
  std::vector<Ref<SceneObject>> tree = std::move(spare);
  tree.clear();
  std::size_t count = 0;
  root.VisitTree([&count](SceneObject&) { ++count; });
  tree.reserve(count);
  root.VisitTree([&tree](SceneObject& object) {
    object._destroying = true;
    tree.emplace_back(&object);
  });
  // Subscriptions go first, so no stream reaches a component that is on its way out.
  for (const auto& object : tree) {
    if (object) object->_lifetime.Dispose();
  }
  // OnDisable parent first, as for a deactivation.
  root.RefreshState();
  // OnDestroy in the reverse order of Awake: children before parents, last added first.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject* object = it->Get();
    if (!object) continue;
    for (std::size_t i = object->_components.size(); i-- > 0;) {
      Component& component = *object->_components[i];
      component._destroying = true;
      if (component._awoken) component.OnDestroy();
    }
  }
  std::unique_ptr<SceneObject> owned = root.DetachFromContainer();
  // A tree outside any container (a detached copy) is owned elsewhere and freed there.
  owned.reset();
  if (tree.capacity() > spare.capacity()) spare = std::move(tree);
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const {
  // Starts at the parent, so an object is not its own descendant; SetParent tests that case
  // separately.
  for (const SceneObject* p = _parent; p; p = p->_parent) {
    if (p == &ancestor) return true;
  }
  return false;
}

std::unique_ptr<SceneObject> SceneObject::DetachFromContainer() {
  std::vector<std::unique_ptr<SceneObject>>* container = nullptr;
  // The parent is checked first because a child has a scene as well but is not among its roots.
  if (_parent) {
    container = &_parent->_children;
  } else if (_scene) {
    container = &_scene->_roots;
  }
  if (!container) return nullptr;
  auto it = std::find_if(container->begin(), container->end(), [this](const auto& p) { return p.get() == this; });
  if (it == container->end()) return nullptr;
  // Ownership is moved out first, as erasing a filled entry would destroy this object. _scene is
  // left as it was, and SetParent compares against it afterwards.
  std::unique_ptr<SceneObject> self = std::move(*it);
  container->erase(it);
  _parent = nullptr;
  return self;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // Accepting this would make the tree own itself in a loop.
  if (parent && (parent == this || parent->IsDescendantOf(*this))) {
    Diagnostics::Error("cannot parent '" + Name() + "' under '" + parent->Name() + "': it is one of its descendants");
    return;
  }
  if (_destroying || (parent && parent->_destroying)) {
    Diagnostics::Error("cannot reparent '" + Name() + "' while it or its new parent is being destroyed");
    return;
  }
  Scene* targetScene = parent ? parent->_scene : _scene;
  if (!parent && !targetScene) {
    Diagnostics::Error("cannot make '" + Name() + "' a root: it belongs to no scene");
    return;
  }
  // Taken before detaching, while the old parent still shapes the world pose.
  const Vector3 worldPosition = _transform.Position();
  const Quaternion worldRotation = _transform.Rotation();
  const Vector3 worldScale = _transform.LossyScale();

  std::unique_ptr<SceneObject> self = DetachFromContainer();
  if (!self) {
    Diagnostics::Error("cannot reparent '" + Name() + "': it is a detached tree; adopt it instead");
    return;
  }
  if (parent) {
    _parent = parent;
    parent->_children.push_back(std::move(self));
  } else {
    targetScene->_roots.push_back(std::move(self));
  }
  if (targetScene != _scene) SetSceneRecursive(targetScene);
  ParentChanged();

  if (worldPositionStays) {
    _transform.SetPosition(worldPosition);
    _transform.SetRotation(worldRotation);
    const Vector3 parentScale = parent ? parent->GetTransform().LossyScale() : Vector3(1.0f);
    Vector3 local = worldScale;
    for (int axis = 0; axis < 3; ++axis) {
      // A world scale of 6 under a parent scale of 2 gives a local scale of 3. On an axis where
      // the parent's scale is 0 the world value is kept, which avoids dividing by zero.
      if (parentScale[axis] != 0.0f) local[axis] = worldScale[axis] / parentScale[axis];
    }
    _transform.SetLocalScale(local);
  }
  // Comes last, so OnEnable or OnDisable callbacks see the new parent, scene and pose.
  RefreshState();
}

}  // namespace Engine
