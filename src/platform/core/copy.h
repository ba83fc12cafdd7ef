#pragma once

#include <memory>
#include <unordered_map>

#include "platform/core/object.h"

namespace Engine {

class SceneObject;

// Maps the objects and components of an original tree to their copies, so that references
// inside a copied tree point into the copy.
class CopyMap {
public:
  void Add(const Object& original, Object& copy) { _map[Key(original.Handle())] = &copy; }
  Object* Find(const Object& original) const;

  // The copy's counterpart of a reference into the original tree; other references unchanged.
  template <class T>
  Ref<T> Remap(const Ref<T>& ref) const {
    auto it = _map.find(Key(ref.Handle()));
    if (it == _map.end() || !ref.IsAlive()) return ref;
    T* cast = dynamic_cast<T*>(it->second);
    return cast ? Ref<T>(*it->second, cast) : ref;
  }

private:
  static std::uint64_t Key(ObjectHandle handle) {
    return (std::uint64_t{handle.index} << 32) | handle.generation;
  }
  std::unordered_map<std::uint64_t, Object*> _map;
};

class Component;

// Copies a component that does not copy itself, and points the copy's references into the copied
// tree. The type registry installs these, so every registered component copies its authored
// fields.
using ComponentCopier = std::unique_ptr<Component> (*)(const Component& original);
using ComponentRemapper = void (*)(Component& copy, const CopyMap& map);
void SetComponentCopier(ComponentCopier copier, ComponentRemapper remapper);

// Copies an object tree: name, tag, layer, active switches, local poses, copyable components and
// children. The copy is detached (in no scene) and nothing in it has run.
std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CopyMap& map);
std::unique_ptr<SceneObject> CopyTree(const SceneObject& original);
// The same for the object alone, without its children.
std::unique_ptr<SceneObject> CopyObject(const SceneObject& original, CopyMap& map);

}  // namespace Engine
