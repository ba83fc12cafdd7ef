/*
 * Decides which of two components a lookup meets first by comparing their places, without walking
 * a whole scene. The position of their scenes among the loaded ones counts first, and two
 * components on one object go by their order there. Otherwise both objects are climbed to
 * ancestors that share a parent, and the sibling order of those decides.
 */
#include "platform/core/live_components.h"

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"

namespace Engine {
namespace {

std::size_t Depth(const SceneObject& object) {
  std::size_t depth = 0;
  for (const SceneObject* at = object.Parent(); at; at = at->Parent()) ++depth;
  return depth;
}

// Its place among its siblings, or among the roots of its scene.
std::size_t SiblingIndex(const SceneObject& object) {
  const SceneObject* parent = object.Parent();
  if (parent) {
    const auto& children = parent->Children();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].get() == &object) return i;
    }
  } else if (const Scene* scene = object.GetScene()) {
    const auto& roots = scene->RootObjects();
    for (std::size_t i = 0; i < roots.size(); ++i) {
      if (roots[i].get() == &object) return i;
    }
  }
  // Not found, or in no scene: the largest value, which sorts after any real index.
  return ~std::size_t{0};
}

std::size_t ComponentIndex(const Component& component) {
  const auto& components = component.GetSceneObject().Components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (components[i].get() == &component) return i;
  }
  return ~std::size_t{0};
}

}  // namespace

int LoadedSceneIndex(const Component& component, const SceneManager& scenes) {
  if (!component.IsAttached()) return -1;
  const Scene* scene = component.GetSceneObject().GetScene();
  const auto& loaded = scenes.LoadedScenes();
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    if (loaded[i].get() == scene) return static_cast<int>(i);
  }
  return -1;
}

bool ComesFirstInLookupOrder(const Component& a, const Component& b, const SceneManager& scenes) {
  if (&a == &b) return false;
  const int sceneA = LoadedSceneIndex(a, scenes);
  const int sceneB = LoadedSceneIndex(b, scenes);
  // -1 must lose to a real index although it is smaller: for -1 and 2 the answer is false.
  if (sceneA != sceneB) return sceneA >= 0 && (sceneB < 0 || sceneA < sceneB);
  if (sceneA < 0) return false;
  const SceneObject* x = &a.GetSceneObject();
  const SceneObject* y = &b.GetSceneObject();
  if (x == y) return ComponentIndex(a) < ComponentIndex(b);
  std::size_t depthX = Depth(*x);
  std::size_t depthY = Depth(*y);
  // Depth first: an ancestor comes before everything under it.
  while (depthX > depthY) {
    x = x->Parent();
    --depthX;
    // The climb from a ended on b's object, so b sits on an ancestor and comes first.
    if (x == y) return false;
  }
  while (depthY > depthX) {
    y = y->Parent();
    --depthY;
    if (y == x) return true;
  }
  // At equal depth both climbs reach the roots together, where both parents are null and the loop
  // ends.
  while (x->Parent() != y->Parent()) {
    x = x->Parent();
    y = y->Parent();
  }
  return SiblingIndex(*x) < SiblingIndex(*y);
}

}  // namespace Engine
