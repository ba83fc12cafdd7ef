#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace Engine {

class SceneObject;
class Transform;

// Maps the objects and components of an original tree to their copies, so that references
// inside a copied tree point into the copy.
class CopyMap {
public:
  void Add(const Object& original, Object& copy);
  Object* Find(const Object& original) const { return FindKey(Key(original.Handle())); }
  // Makes room for the objects and components of a tree of about `objects` objects at once.
  void Reserve(std::size_t objects);

  // The copy's counterpart of a reference into the original tree; other references unchanged.
  template <class T>
  Ref<T> Remap(const Ref<T>& ref) const {
    Object* found = FindKey(Key(ref.Handle()));
    if (!found || !ref.IsAlive()) return ref;
    T* cast = dynamic_cast<T*>(found);
    if constexpr (std::is_same_v<T, Transform>) {
      if (cast && _heldTransforms) _heldTransforms->push_back(cast);
    }
    return cast ? Ref<T>(*found, cast) : ref;
  }
  // While set, the copies' transforms that references into the copy were pointed at are noted in
  // `held` (once per reference).
  void NoteHeldTransforms(std::vector<Transform*>* held) { _heldTransforms = held; }

private:
  static std::uint64_t Key(ObjectHandle handle) {
    return (std::uint64_t{handle.index} << 32) | handle.generation;
  }
  Object* FindKey(std::uint64_t key) const;

  void Grow(std::size_t entries);
  void Insert(std::uint64_t key, Object* copy);

  // A copy of one object with its components (a cut piece) fits in the inline entries and maps
  // without allocating; a bigger tree moves them into an open-addressed table (a key of 0 marks a
  // free slot: no live object has that handle), which grows by doubling, so a whole scene maps
  // with a few allocations rather than one per entry.
  static constexpr std::size_t InlineEntries = 16;
  std::array<std::pair<std::uint64_t, Object*>, InlineEntries> _inline{};
  std::size_t _inlineCount = 0;
  std::vector<std::pair<std::uint64_t, Object*>> _table;
  std::size_t _tableCount = 0;
  std::vector<Transform*>* _heldTransforms = nullptr;
};

class Component;

// Copies a component that does not copy itself, and points the copy's references into the copied
// tree. The type registry installs these, so every registered component copies its authored
// fields.
using ComponentCopier = std::unique_ptr<Component> (*)(const Component& original);
using ComponentRemapper = void (*)(Component& copy, const CopyMap& map);
// Copies a component's state into an earlier copy of it, in place (see ReusableCopy).
using ComponentAssigner = bool (*)(Component& copy, const Component& original);
void SetComponentCopier(ComponentCopier copier, ComponentRemapper remapper, ComponentAssigner assigner = nullptr);

// Copies an object tree: name, tag, layer, active switches, local poses, copyable components and
// children. The copy is detached (in no scene) and nothing in it has run.
std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CopyMap& map);
std::unique_ptr<SceneObject> CopyTree(const SceneObject& original);
// Copies several trees as one (a scene's roots), so references from one into another point into
// the copies too; `objects` is about how many objects they hold, to make room once. An object
// that a component holds by its transform (a hand, a holder) gets room for a child, so the first
// thing attached to it in play allocates nothing. None when a component of them cannot be
// copied, so the caller can keep to the original instead.
std::vector<std::unique_ptr<SceneObject>> CopyTrees(std::span<const std::unique_ptr<SceneObject>> roots,
                                                    std::size_t objects);
// The same for the object alone, without its children.
std::unique_ptr<SceneObject> CopyObject(const SceneObject& original, CopyMap& map);

// Names an object `base` followed by `suffix`, reassigning the name only when it differs (so a
// name already right costs nothing).
void NameAfter(SceneObject& object, std::string_view base, std::string_view suffix);

// A copy of one object (without its children) made ahead of the moment it is needed, which
// Refresh later brings up to its original's state then without allocating, where the copy's
// strings and lists already have the room. After Refresh the copy is what CopyObject would have
// made at that moment, except for components that were removed from the copy in between (they
// stay removed) and components added to it (they are left as they are).
class ReusableCopy {
public:
  // None when a component of the original cannot be copied in place again, or at all.
  static std::unique_ptr<ReusableCopy> Make(const SceneObject& original);

  SceneObject& Copy() { return *_copy; }
  // Copies the original's state into the copy and points the copy's references into it; `map`
  // receives the pairs. The copy is named the original's name followed by `nameSuffix`. False,
  // leaving the copy unusable, when the original now has other components than when the copy
  // was made.
  bool Refresh(const SceneObject& original, CopyMap& map, std::string_view nameSuffix = {});
  // Forgets copies of components that are no longer on the copy (removed after Make).
  void ForgetRemovedComponents();
  // Hands the copy over.
  std::unique_ptr<SceneObject> Take() { return std::move(_copy); }

private:
  struct Pair {
    ObjectHandle original;
    Component* copy = nullptr;  // none when removed from the copy
    // Told apart by handle: a component added after one was removed may take its address.
    ObjectHandle copyHandle;
  };
  std::unique_ptr<SceneObject> _copy;
  std::vector<Pair> _pairs;  // in the original's component order
};

}  // namespace Engine
