/*
 * Tests a copy that is made early and brought up to date later by Refresh, holding it against a
 * plain copy made at that later moment. Each test makes a ReusableCopy, changes the original or
 * the copy in between, then refreshes and checks the result or the refusal. The fixture's object
 * carries plain values, pointers to materials, a shared mesh and a joint that refers to a body on
 * the same object, so each of these ways of copying is covered.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/copy.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/slicing/slicer.h"

namespace {

using namespace Engine;

// Copies itself, but not in place.
class OnlyClones final : public Cloneable<OnlyClones> {};

class ReusableCopies : public ::testing::Test {
protected:
  ReusableCopies() {
    original.SetTag("Cutable");
    original.SetLayer(3);
    original.GetTransform().SetLocalPosition({1, 2, 3});
    original.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(MakeBox()));
    original.AddComponent<MeshRenderer>().materials = {&wood};
    body = &original.AddComponent<Rigidbody>();
    body->mass = 2.0f;
    original.AddComponent<BoxCollider>().size = {1, 2, 1};
    // A reference into the object itself, which a copy must point at its own body.
    original.AddComponent<FixedJoint>().connectedBody = body;
    original.AddComponent<Slicer>().capMaterial = &cap;
  }

  // Declared before the object whose components point at them, so they are destroyed after it.
  Material wood{"Wood"};
  Material glass{"Glass"};
  Material cap{"Cap"};
  SceneObject original{"Crate"};
  // Refers to a component of the object above; usable only while that component stays on it.
  Rigidbody* body = nullptr;
};

TEST_F(ReusableCopies, ARefreshedCopyHasTheOriginalsStateAtTheRefreshNotAtTheMaking) {
  std::unique_ptr<ReusableCopy> reusable = ReusableCopy::Make(original);
  ASSERT_TRUE(reusable);
  // Each value set from here on differs from the fixture's, so a field that Refresh missed would
  // show its old value, for instance a mass of 2 where 7 is expected.
  original.SetName("Crate2");
  original.SetTag("Fallen");
  original.SetLayer(5);
  original.SetActive(false);
  original.GetTransform().SetLocalPosition({4, 0, -1});
  original.GetComponent<MeshRenderer>()->materials = {&glass, &wood};
  body->mass = 7.0f;
  body->isKinematic = true;
  original.GetComponent<BoxCollider>()->size = {3, 3, 3};
  original.GetComponent<BoxCollider>()->SetEnabled(false);
  original.GetComponent<Slicer>()->capMaterial = &wood;

  CopyMap map;
  // The last argument is appended to the name the original has now: "Crate2" gives
  // "Crate2_Negative".
  ASSERT_TRUE(reusable->Refresh(original, map, "_Negative"));
  std::unique_ptr<SceneObject> copy = reusable->Take();
  // The plain copy is the yardstick: the loop below puts both objects through the same checks.
  CopyMap freshMap;
  std::unique_ptr<SceneObject> fresh = CopyObject(original, freshMap);
  EXPECT_EQ(copy->Name(), "Crate2_Negative");
  for (const SceneObject* made : {copy.get(), fresh.get()}) {
    SCOPED_TRACE(made == copy.get() ? "refreshed" : "copied now");
    EXPECT_EQ(made->Tag(), "Fallen");
    EXPECT_EQ(made->Layer(), 5);
    EXPECT_FALSE(made->ActiveSelf());
    EXPECT_EQ(made->GetTransform().LocalPosition(), Vector3(4, 0, -1));
    EXPECT_EQ(made->GetComponent<MeshRenderer>()->materials, (std::vector<Ref<Material>>{&glass, &wood}));
    EXPECT_EQ(made->GetComponent<MeshFilter>()->GetSharedMesh(), original.GetComponent<MeshFilter>()->GetSharedMesh());
    const Rigidbody* madeBody = made->GetComponent<Rigidbody>();
    EXPECT_EQ(madeBody->mass, 7.0f);
    EXPECT_TRUE(madeBody->isKinematic);
    EXPECT_EQ(made->GetComponent<BoxCollider>()->size, Vector3(3, 3, 3));
    EXPECT_FALSE(made->GetComponent<BoxCollider>()->Enabled());
    EXPECT_EQ(made->GetComponent<FixedJoint>()->ConnectedBody(), madeBody) << "the reference points into the copy";
    EXPECT_EQ(made->GetComponent<Slicer>()->capMaterial.Get(), &wood);
  }
  EXPECT_EQ(map.Find(*body), copy->GetComponent<Rigidbody>()) << "the map pairs the original with the copy";
}

TEST_F(ReusableCopies, AComponentRemovedFromTheCopyStaysRemoved) {
  std::unique_ptr<ReusableCopy> reusable = ReusableCopy::Make(original);
  ASSERT_TRUE(reusable);
  Detail::DestroyComponentNow(*reusable->Copy().GetComponent<BoxCollider>());
  // One of the same type in its place, which the allocator may put where the removed one was: it
  // is an added component, left as it is.
  reusable->Copy().AddComponent<BoxCollider>().size = {9, 9, 9};
  // Comes after the removal and before the refresh. The refresh must then leave the new collider
  // at 9, 9, 9, although the original's has become 5, 5, 5.
  reusable->ForgetRemovedComponents();
  original.GetComponent<BoxCollider>()->size = {5, 5, 5};
  CopyMap map;
  ASSERT_TRUE(reusable->Refresh(original, map));
  ASSERT_TRUE(reusable->Copy().GetComponent<BoxCollider>());
  EXPECT_EQ(reusable->Copy().GetComponent<BoxCollider>()->size, Vector3(9, 9, 9));
  // With no suffix passed, the name is the original's own.
  EXPECT_EQ(reusable->Copy().Name(), "Crate");
}

TEST_F(ReusableCopies, AnOriginalWithOtherComponentsThanAtTheMakingIsNotRefreshed) {
  struct Change {
    const char* what;
    void (*apply)(SceneObject&);
  };
  const Change changes[] = {
      {"a component added", [](SceneObject& object) { object.AddComponent<SphereCollider>(); }},
      {"a component removed", [](SceneObject& object) { Detail::DestroyComponentNow(*object.GetComponent<FixedJoint>()); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // A new part for each case, so the added collider does not carry over; the second case needs
    // the joint in order to remove it.
    SceneObject part("Part");
    part.AddComponent<Rigidbody>();
    part.AddComponent<FixedJoint>();
    std::unique_ptr<ReusableCopy> reusable = ReusableCopy::Make(part);
    ASSERT_TRUE(reusable);
    change.apply(part);
    CopyMap map;
    EXPECT_FALSE(reusable->Refresh(part, map));
  }
  // One such component is enough for Make to return null for the whole object.
  original.AddComponent<OnlyClones>();
  EXPECT_FALSE(ReusableCopy::Make(original)) << "a component that cannot be copied in place";
}

}  // namespace
