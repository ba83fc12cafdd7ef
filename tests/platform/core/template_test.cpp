/*
 * Checks that a template stores an object tree that never runs, and that Instantiate turns it into
 * a live, independent copy in the loaded scene. The fixture builds a card with a recorder, an
 * inactive child and a Pointer whose references lead both into and out of the tree. Copying remaps
 * the inner references to the new objects, keeps the outer ones and carries over tag, layer,
 * activity and transform.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/copy.h"
#include "platform/core/template.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

// Points at another object of its tree, to check that copies point into the copy.
class Pointer final : public Cloneable<Pointer> {
public:
  Ref<SceneObject> target;
  Ref<Recorder> recorder;
  Ref<SceneObject> outside;
  // Remap returns the copied counterpart of an object inside the tree and passes other references
  // through unchanged. Each Ref member has to go through it, or the copy would still point into
  // the template.
  void RemapReferences(const CopyMap& map) override {
    target = map.Remap(target);
    recorder = map.Remap(recorder);
    outside = map.Remap(outside);
  }
};

class Templates : public RuntimeTest {
protected:
  Templates() : card("Card") {
    SceneObject& root = card.Root();
    root.SetTag("Card");
    root.SetLayer(3);
    root.AddComponent<Recorder>(log, "card");
    SceneObject& blade = root.CreateChild("Blade");
    blade.SetActive(false);
    blade.GetTransform().SetLocalPosition({0, 0.5f, 0});
    auto& pointer = root.AddComponent<Pointer>();
    pointer.target = blade;
    pointer.recorder = *root.GetComponent<Recorder>();
    // Lives in the fixture's scene, not in the template, so it has no counterpart in the copy.
    pointer.outside = scene.CreateObject("Outside");
  }
  Template card;
};

TEST_F(Templates, StoredTreeNeverRuns) {
  Frames(2);
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(card.Root().IsLive());
}

TEST_F(Templates, CopyIsAFreshTreeWithReferencesIntoItself) {
  SceneObject* copy = Instantiate(card);
  ASSERT_NE(copy, nullptr);
  // Both calls happen inside Instantiate, as no frame has been stepped.
  EXPECT_THAT(log.lines, ElementsAre("card.Awake", "card.OnEnable"));
  EXPECT_EQ(copy->GetScene(), &scene);
  EXPECT_EQ(copy->Tag(), "Card");
  EXPECT_EQ(copy->Layer(), 3);
  ASSERT_EQ(copy->ChildCount(), 1u);
  SceneObject& blade = copy->Child(0);
  EXPECT_FALSE(blade.ActiveSelf());
  EXPECT_FLOAT_EQ(blade.GetTransform().LocalPosition().y, 0.5f);

  const Pointer& pointer = *copy->GetComponent<Pointer>();
  EXPECT_EQ(pointer.target.Get(), &blade);
  EXPECT_EQ(pointer.recorder.Get(), copy->GetComponent<Recorder>());
  EXPECT_EQ(pointer.outside.Get(), scene.FindObject("Outside")) << "references out of the tree stay";
  EXPECT_NE(copy, &card.Root());
}

TEST_F(Templates, InstantiateAtAWorldPoseUnderAParent) {
  SceneObject& parent = scene.CreateObject("Parent");
  parent.GetTransform().SetLocalPosition({10, 0, 0});
  // The position is in world space: with the parent at x = 10, a world x of 10 gives a local x of
  // 0.
  SceneObject* copy = Instantiate(card, {10, 0, 5}, FromEuler({0, 90, 0}), &parent);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Parent(), &parent);
  EXPECT_NEAR(copy->GetTransform().Position().z, 5.0f, 1e-5f);
  EXPECT_NEAR(copy->GetTransform().LocalPosition().x, 0.0f, 1e-5f);
  EXPECT_LT(AngleBetween(copy->GetTransform().Rotation(), FromEuler({0, 90, 0})), 1e-2f);
}

TEST_F(Templates, CopiesAreIndependent) {
  SceneObject* first = Instantiate(card);
  SceneObject* second = Instantiate(card);
  // Switching on one copy's blade must affect neither the other copy nor the stored tree.
  first->Child(0).SetActive(true);
  EXPECT_FALSE(second->Child(0).ActiveSelf());
  EXPECT_FALSE(card.Root().Child(0).ActiveSelf());
}

TEST(TemplatesWithoutScene, InstantiateReportsInsteadOfCrashing) {
  Runtime runtime;
  Template lonely("Lonely");
  LogCapture capture;
  // The runtime exists but has no scene to receive the copy, so the call logs a message and
  // returns null.
  EXPECT_EQ(Instantiate(lonely), nullptr);
  EXPECT_TRUE(capture.Contains("no scene is loaded"));
}

}  // namespace
