#include "platform/core/copy.h"

#include <typeinfo>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace Engine {

void CopyMap::Add(const Object& original, Object& copy) {
  const std::uint64_t key = Key(original.Handle());
  if (_map.empty()) {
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
    for (std::size_t i = 0; i < _inlineCount; ++i) _map.emplace(_inline[i]);
    _inlineCount = 0;
  }
  _map[key] = &copy;
}

Object* CopyMap::FindKey(std::uint64_t key) const {
  for (std::size_t i = 0; i < _inlineCount; ++i) {
    if (_inline[i].first == key) return _inline[i].second;
  }
  auto it = _map.find(key);
  return it == _map.end() ? nullptr : it->second;
}

namespace {

ComponentCopier g_copier = nullptr;
ComponentRemapper g_remapper = nullptr;

std::unique_ptr<SceneObject> CopyNode(const SceneObject& original, CopyMap& map, bool withChildren) {
  auto copy = std::make_unique<SceneObject>(original.Name());
  copy->SetFileId(original.FileId());
  copy->SetTag(original.Tag());
  copy->SetLayer(original.Layer());
  copy->SetActive(original.ActiveSelf());
  copy->GetTransform().CopyLocalPoseFrom(original.GetTransform());
  map.Add(original, *copy);
  map.Add(original.GetTransform(), copy->GetTransform());
  copy->ReserveComponents(original.Components().size());
  for (const auto& owned : original.Components()) {
    const Component& component = *owned;
    std::unique_ptr<Component> componentCopy = component.Clone();
    if (!componentCopy && g_copier) componentCopy = g_copier(component);
    if (!componentCopy) {
      Diagnostics::Warning("copy of '" + original.Name() + "' leaves out a component of type " +
                           typeid(component).name() + ", which cannot be copied");
      continue;
    }
    map.Add(component, *componentCopy);
    copy->AttachComponent(std::move(componentCopy));
  }
  if (withChildren) {
    for (const auto& child : original.Children()) copy->AdoptChild(CopyNode(*child, map, true));
  }
  return copy;
}

}  // namespace

void SetComponentCopier(ComponentCopier copier, ComponentRemapper remapper) {
  g_copier = copier;
  g_remapper = remapper;
}

namespace {

void RemapCopy(SceneObject& copy, const CopyMap& map) {
  copy.VisitTree([&map](SceneObject& object) {
    for (const auto& component : object.Components()) {
      component->RemapReferences(map);
      if (g_remapper) g_remapper(*component, map);
    }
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

}  // namespace Engine
