/*
 * Copies object trees in two passes. The first builds new objects, components and children and
 * notes original-to-copy pairs in a CopyMap; the second walks the finished copies and points their
 * references at the mapped counterparts, so references to objects copied later also resolve.
 * CopyObject, CopyTree and CopyTrees run both passes once, while ReusableCopy keeps its copy and
 * runs them again on it at Refresh. The functions installed through SetComponentCopier serve
 * component types that do not copy themselves, and are shared by all of these paths.
 */
#include "platform/core/copy.h"

#include <bit>
#include <string>
#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Engine {

namespace {

// `mask` is the table size minus one, which selects a valid slot only because Grow makes
// power-of-two sizes.
std::size_t Slot(std::uint64_t key, std::size_t mask) {
  // The handle's index sits in the high half and its generation in the low: mix both in.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 17) & mask;
}

}  // namespace

// Adding an original twice keeps one entry, pointing at the later copy. The first 16 distinct keys
// stay inline; the 17th moves them all into a table of 64 slots, and from then on the inline
// entries stay unused.
void CopyMap::Add(const Object& original, Object& copy) {
  const std::uint64_t key = Key(original.Handle());
  if (_table.empty()) {
    for (std::size_t i = 0; i < _inlineCount; ++i) {
      if (_inline[i].first == key) {
        _inline[i].second = &copy;
        return;
      }
    }
    if (_inlineCount < InlineEntries) {
      _inline[_inlineCount++] = {key, &copy};
      return;
    }
    Grow(2 * InlineEntries);
  }
  // Keeps the table at most half full, which also ensures that probing ends at a free slot. With
  // 64 slots, the 33rd entry asks for 66 and grows the table to 128.
  if (2 * (_tableCount + 1) > _table.size()) Grow(_tableCount + 1);
  Insert(key, &copy);
}

void CopyMap::Reserve(std::size_t objects) {
  // An object maps itself, its transform and a few components.
  const std::size_t entries = objects * 4;
  // Four objects give 16 entries and stay inline; five give 20 and get a table of 64 slots
  // straight away.
  if (entries > InlineEntries) Grow(entries);
}

// Makes the table at least twice `entries` slots long and never shrinks it. Every entry has to be
// inserted anew, because its slot depends on the mask.
void CopyMap::Grow(std::size_t entries) {
  std::size_t size = 2 * InlineEntries;
  while (size < 2 * entries) size *= 2;
  if (size <= _table.size()) return;
  std::vector<std::pair<std::uint64_t, Object*>> old(size);
  // After the swap `_table` is the new, zeroed one and `old` holds the previous entries; the count
  // restarts because Insert counts them again.
  old.swap(_table);
  _tableCount = 0;
  for (const auto& [key, copy] : old) {
    if (key != 0) Insert(key, copy);
  }
  for (std::size_t i = 0; i < _inlineCount; ++i) Insert(_inline[i].first, _inline[i].second);
  _inlineCount = 0;
}

void CopyMap::Insert(std::uint64_t key, Object* copy) {
  const std::size_t mask = _table.size() - 1;
  // Linear probing that wraps at the end: in a table of 64, slot 63 is followed by (63 + 1) & 63 =
  // 0. Entries are never removed one by one, so the first free slot proves the key absent.
  for (std::size_t at = Slot(key, mask);; at = (at + 1) & mask) {
    auto& slot = _table[at];
    if (slot.first == key) {
      slot.second = copy;
      return;
    }
    if (slot.first == 0) {
      slot = {key, copy};
      ++_tableCount;
      return;
    }
  }
}

Object* CopyMap::FindKey(std::uint64_t key) const {
  for (std::size_t i = 0; i < _inlineCount; ++i) {
    if (_inline[i].first == key) return _inline[i].second;
  }
  // An empty table would give a mask of all ones and an index out of range, and a key of 0 would
  // match a free slot.
  if (_table.empty() || key == 0) return nullptr;
  const std::size_t mask = _table.size() - 1;
  for (std::size_t at = Slot(key, mask);; at = (at + 1) & mask) {
    const auto& slot = _table[at];
    if (slot.first == key) return slot.second;
    if (slot.first == 0) return nullptr;
  }
}

namespace {

// Null until SetComponentCopier runs; until then only components whose Clone returns a copy can be
// copied.
ComponentCopier g_copier = nullptr;
ComponentRemapper g_remapper = nullptr;
ComponentAssigner g_assigner = nullptr;

// The type's own copy, or else one through its registered fields; `cloned` tells which.
std::unique_ptr<Component> CopyComponent(const Component& component, bool* cloned = nullptr) {
  std::unique_ptr<Component> copy = component.Clone();
  // Noted before the fallback, so false means the copy came from the copier or there is none.
  if (cloned) *cloned = copy != nullptr;
  if (!copy && g_copier) copy = g_copier(component);
  return copy;
}

// The object's own state, without components or children, noted in the map.
std::unique_ptr<SceneObject> CopyBareObject(const SceneObject& original, CopyMap& map) {
  auto copy = std::make_unique<SceneObject>(original.Name());
  copy->SetFileId(original.FileId());
  copy->SetTag(original.Tag());
  copy->SetLayer(original.Layer());
  copy->SetActive(original.ActiveSelf());
  copy->GetTransform().CopyLocalPoseFrom(original.GetTransform());
  map.Add(original, *copy);
  // The transform has a handle of its own, so references to it need their own entry.
  map.Add(original.GetTransform(), copy->GetTransform());
  return copy;
}

// With `complete` set, a component that cannot be copied clears it instead of being warned about.
std::unique_ptr<SceneObject> CopyNode(const SceneObject& original, CopyMap& map, bool withChildren,
                                      bool* complete = nullptr) {
  std::unique_ptr<SceneObject> copy = CopyBareObject(original, map);
  copy->ReserveComponents(original.Components().size());
  for (const auto& owned : original.Components()) {
    const Component& component = *owned;
    std::unique_ptr<Component> componentCopy = CopyComponent(component);
    if (!componentCopy && complete) {
      *complete = false;
      continue;
    }
    if (!componentCopy) {
      Diagnostics::Warning("copy of '" + original.Name() + "' leaves out a component of type " +
                           typeid(component).name() + ", which cannot be copied");
      continue;
    }
    // Must come before the move below, which leaves `componentCopy` null; the component itself
    // keeps its address.
    map.Add(component, *componentCopy);
    copy->AttachComponent(std::move(componentCopy));
  }
  if (withChildren && original.ChildCount() > 0) {
    // At once the room that adopting them one by one would have grown to, so the copy takes
    // further children in play as the original would.
    copy->ReserveChildren(std::bit_ceil(original.ChildCount()));
    for (const auto& child : original.Children()) copy->AdoptChild(CopyNode(*child, map, true, complete));
  }
  return copy;
}

}  // namespace

void SetComponentCopier(ComponentCopier copier, ComponentRemapper remapper, ComponentAssigner assigner) {
  g_copier = copier;
  g_remapper = remapper;
  g_assigner = assigner;
}

namespace {

void RemapComponent(Component& component, const CopyMap& map) {
  // Both steps run for every component, unlike copying, where the copier is only a fallback.
  component.RemapReferences(map);
  if (g_remapper) g_remapper(component, map);
}

void RemapCopy(SceneObject& copy, const CopyMap& map) {
  copy.VisitTree([&map](SceneObject& object) {
    for (const auto& component : object.Components()) RemapComponent(*component, map);
  });
}

}  // namespace

std::unique_ptr<SceneObject> CopyObject(const SceneObject& original, CopyMap& map) {
  std::unique_ptr<SceneObject> copy = CopyNode(original, map, false);
  RemapCopy(*copy, map);
  return copy;
}

std::unique_ptr<SceneObject> CopyTree(const SceneObject& original, CopyMap& map) {
  std::unique_ptr<SceneObject> copy = CopyNode(original, map, true);
  RemapCopy(*copy, map);
  return copy;
}

std::unique_ptr<SceneObject> CopyTree(const SceneObject& original) {
  CopyMap map;
  return CopyTree(original, map);
}

std::vector<std::unique_ptr<SceneObject>> CopyTrees(std::span<const std::unique_ptr<SceneObject>> roots,
                                                    std::size_t objects) {
  // One map spans all roots, and no copy is remapped until every root has been copied, so
  // references between roots resolve.
  CopyMap map;
  map.Reserve(objects);
  std::vector<std::unique_ptr<SceneObject>> copies;
  copies.reserve(roots.size());
  bool complete = true;
  for (const auto& root : roots) copies.push_back(CopyNode(*root, map, true, &complete));
  if (!complete) return {};
  std::vector<Transform*> held;
  map.NoteHeldTransforms(&held);
  for (const auto& copy : copies) RemapCopy(*copy, map);
  // `held` is local, so the map must let go of it once the remapping is done.
  map.NoteHeldTransforms(nullptr);
  for (Transform* transform : held) {
    SceneObject& holder = transform->GetSceneObject();
    if (holder.ChildCount() == 0) holder.ReserveChildren(1);
  }
  return copies;
}

namespace {

// The copy's state from the original's, in place: the type's own way, or else its fields.
bool AssignComponent(Component& copy, const Component& original) {
  // Requires the exact same type; a derived type does not count as its base.
  if (typeid(copy) != typeid(original)) return false;
  if (copy.CopyStateFrom(original)) return true;
  return g_assigner && g_assigner(copy, original);
}

// Whether a fresh copy of a component can be copied into again, found by doing it. A type that
// copies itself may keep state its fields do not hold, so only its own CopyStateFrom will do.
bool CanAssign(Component& copy, const Component& original, bool cloned) {
  if (cloned) return copy.CopyStateFrom(original);
  return g_assigner && g_assigner(copy, original);
}

}  // namespace

void NameAfter(SceneObject& object, std::string_view base, std::string_view suffix) {
  const std::string& name = object.Name();
  // Comparing the lengths first also keeps the second compare's start position within the name.
  if (name.size() == base.size() + suffix.size() && name.compare(0, base.size(), base) == 0 &&
      name.compare(base.size(), suffix.size(), suffix) == 0) {
    return;
  }
  std::string renamed;
  renamed.reserve(base.size() + suffix.size());
  renamed.append(base).append(suffix);
  object.SetName(std::move(renamed));
}

std::unique_ptr<ReusableCopy> ReusableCopy::Make(const SceneObject& original) {
  auto made = std::unique_ptr<ReusableCopy>(new ReusableCopy());
  CopyMap map;
  made->_copy = CopyBareObject(original, map);
  SceneObject& copy = *made->_copy;
  const auto& components = original.Components();
  copy.ReserveComponents(components.size());
  made->_pairs.reserve(components.size());
  for (const auto& component : components) {
    bool cloned = false;
    std::unique_ptr<Component> componentCopy = CopyComponent(*component, &cloned);
    // The check writes the original's state into the new copy, so it has to come before RemapCopy,
    // or the original's references would return.
    if (!componentCopy || !CanAssign(*componentCopy, *component, cloned)) return nullptr;
    map.Add(*component, *componentCopy);
    made->_pairs.push_back({component->Handle(), componentCopy.get(), componentCopy->Handle()});
    copy.AttachComponent(std::move(componentCopy));
  }
  RemapCopy(copy, map);
  return made;
}

void ReusableCopy::ForgetRemovedComponents() {
  for (Pair& pair : _pairs) {
    if (!pair.copy) continue;
    bool present = false;
    for (const auto& component : _copy->Components()) {
      // Compares the stored pointer without following it, since the component it pointed to may
      // already be freed. Call this before Refresh when components may have been removed, because
      // Refresh does follow it.
      present = present || (component.get() == pair.copy && component->Handle() == pair.copyHandle);
    }
    if (!present) pair.copy = nullptr;
  }
}

bool ReusableCopy::Refresh(const SceneObject& original, CopyMap& map, std::string_view nameSuffix) {
  // There is no copy after Take or after a failed assignment below.
  if (!_copy) return false;
  const auto& components = original.Components();
  if (components.size() != _pairs.size()) return false;
  for (std::size_t i = 0; i < components.size(); ++i) {
    // Compared by position, so the same components in another order also count as a mismatch.
    // Nothing has been written to the copy yet.
    if (components[i]->Handle() != _pairs[i].original) return false;
  }
  SceneObject& copy = *_copy;
  // Names, ids and tags rarely change; they are only reassigned when they did.
  NameAfter(copy, original.Name(), nameSuffix);
  if (copy.FileId() != original.FileId()) copy.SetFileId(original.FileId());
  if (copy.Tag() != original.Tag()) copy.SetTag(original.Tag());
  copy.SetLayer(original.Layer());
  copy.SetActive(original.ActiveSelf());
  copy.GetTransform().CopyLocalPoseFrom(original.GetTransform());
  map.Add(original, copy);
  map.Add(original.GetTransform(), copy.GetTransform());
  for (std::size_t i = 0; i < components.size(); ++i) {
    // All pairs enter the map before any remapping, because a component may refer to one later in
    // the list.
    if (_pairs[i].copy) map.Add(*components[i], *_pairs[i].copy);
  }
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (_pairs[i].copy && !AssignComponent(*_pairs[i].copy, *components[i])) {
      // Some components may already hold new state and others old, so the half-updated copy is
      // freed.
      _copy.reset();
      return false;
    }
  }
  // Runs after every assignment, which brings in the original's references again.
  for (const Pair& pair : _pairs) {
    if (pair.copy) RemapComponent(*pair.copy, map);
  }
  return true;
}

}  // namespace Engine
