#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace Engine {

// Whether `a` comes before `b` in the engine's lookup order: scenes in load order, root objects
// in order, depth first, components in the order they were added. Objects outside the loaded
// scenes come last.
bool ComesFirstInLookupOrder(const Component& a, const Component& b, const SceneManager& scenes);
// The index of the component's scene among the loaded ones, or -1 when it is in none of them.
int LoadedSceneIndex(const Component& component, const SceneManager& scenes);

// The live components of one kind (enabled, on an active object), listed as they go live and
// taken off as they stop, so a lookup made every frame reads a handful of entries instead of
// walking every object of every scene. A kind lists itself from its OnEnable and OnDisable (and
// its destructor, for one freed while live). Runtimes share the list; Each keeps to the current
// runtime's loaded scenes.
template <class T>
class LiveComponents {
public:
  static void Add(T& component) {
    std::vector<T*>& list = List();
    if (std::find(list.begin(), list.end(), &component) == list.end()) list.push_back(&component);
  }
  static void Remove(T& component) { std::erase(List(), &component); }

  // Calls fn(T&) for each live one of the current runtime, in the order they went live.
  template <class Fn>
  static void Each(Fn&& fn) {
    if (!Runtime::Exists()) return;
    const SceneManager& scenes = Runtime::Current().Scenes();
    for (T* component : List()) {
      if (LoadedSceneIndex(*component, scenes) >= 0) fn(*component);
    }
  }

  // The first in lookup order of those `wanted` accepts, or none.
  template <class Pred>
  static T* FirstInLookupOrder(Pred&& wanted) {
    if (!Runtime::Exists()) return nullptr;
    const SceneManager& scenes = Runtime::Current().Scenes();
    T* first = nullptr;
    for (T* component : List()) {
      if (LoadedSceneIndex(*component, scenes) < 0 || !wanted(*component)) continue;
      if (!first || ComesFirstInLookupOrder(*component, *first, scenes)) first = component;
    }
    return first;
  }

private:
  static std::vector<T*>& List() {
    static std::vector<T*> list;
    return list;
  }
};

}  // namespace Engine
