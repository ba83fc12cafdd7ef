// The lookup order that per-frame registries keep to without walking the scenes.
#include "platform/core/live_components.h"

#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "support/runtime_fixture.h"

namespace {

using namespace Engine;
using TestSupport::RuntimeTest;

class Marker final : public Component {};

// Scene "Test": Root(a, b) > Child(c) > Grandchild(d); Sibling(e) > Nephew(f); Other scene: g.
class LookupOrder : public RuntimeTest {
protected:
  LookupOrder() {
    SceneObject& root = scene.CreateObject("Root");
    a = &root.AddComponent<Marker>();
    b = &root.AddComponent<Marker>();
    SceneObject& child = root.CreateChild("Child");
    c = &child.AddComponent<Marker>();
    d = &child.CreateChild("Grandchild").AddComponent<Marker>();
    SceneObject& sibling = scene.CreateObject("Sibling");
    e = &sibling.AddComponent<Marker>();
    f = &sibling.CreateChild("Nephew").AddComponent<Marker>();
    Scene& other = runtime.Scenes().CreateScene("Other");
    g = &other.CreateObject("Far").AddComponent<Marker>();
  }
  Marker *a, *b, *c, *d, *e, *f, *g;
};

TEST_F(LookupOrder, FollowsScenesThenADepthFirstWalkThenComponentOrder) {
  const std::vector<std::pair<Marker*, Marker*>> before = {
      {a, b},  // components of one object
      {b, c},  // an object before its children
      {a, d},  // and before all under them
      {d, e},  // a whole subtree before the next root
      {c, f},  // cousins by their ancestors' order
      {f, g},  // scenes in load order
  };
  const SceneManager& scenes = runtime.Scenes();
  for (const auto& [first, second] : before) {
    EXPECT_TRUE(ComesFirstInLookupOrder(*first, *second, scenes))
        << first->GetSceneObject().Name() << " before " << second->GetSceneObject().Name();
    EXPECT_FALSE(ComesFirstInLookupOrder(*second, *first, scenes))
        << second->GetSceneObject().Name() << " not before " << first->GetSceneObject().Name();
  }
  EXPECT_FALSE(ComesFirstInLookupOrder(*a, *a, scenes));
  EXPECT_EQ(LoadedSceneIndex(*a, scenes), 0);
  EXPECT_EQ(LoadedSceneIndex(*g, scenes), 1);
}

}  // namespace
