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

// A component that neither copies itself nor is registered.
class Opaque final : public Component {};

// Several roots copied as one (a scene's): references within a root and across roots point into
// the copies, whatever the trees' size, and references out of them stay.
TEST_F(Templates, TreesCopiedTogetherPointIntoEachOther) {
  struct Case {
    int roots;
    int childrenEach;  // enough, past a few, for the map to leave its inline entries and grow
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 20}, Case{5, 60}}) {
    SCOPED_TRACE(std::to_string(c.roots) + " roots of " + std::to_string(c.childrenEach) + " children");
    std::vector<std::unique_ptr<SceneObject>> originals;
    std::vector<SceneObject*> all;
    for (int r = 0; r < c.roots; ++r) {
      originals.push_back(std::make_unique<SceneObject>("Root" + std::to_string(r)));
      all.push_back(originals.back().get());
      for (int i = 0; i < c.childrenEach; ++i) {
        all.push_back(&originals.back()->CreateChild("Child" + std::to_string(i)));
      }
    }
    // Each object points at the next one, the last at the first, so references cross roots.
    for (std::size_t i = 0; i < all.size(); ++i) {
      auto& pointer = all[i]->AddComponent<Pointer>();
      pointer.target = *all[(i + 1) % all.size()];
      pointer.outside = card.Root();
    }
    std::vector<std::unique_ptr<SceneObject>> copies = CopyTrees(originals, all.size());
    ASSERT_EQ(copies.size(), originals.size());
    std::vector<SceneObject*> copied;
    for (const auto& root : copies) root->VisitTree([&copied](SceneObject& object) { copied.push_back(&object); });
    ASSERT_EQ(copied.size(), all.size());
    for (std::size_t i = 0; i < copied.size(); ++i) {
      EXPECT_EQ(copied[i]->Name(), all[i]->Name());
      const Pointer& pointer = *copied[i]->GetComponent<Pointer>();
      EXPECT_EQ(pointer.target.Get(), copied[(i + 1) % copied.size()]) << "object " << i;
      EXPECT_EQ(pointer.outside.Get(), &card.Root());
    }
  }
}

TEST_F(Templates, TreesWithAComponentThatCannotBeCopiedGiveNoCopy) {
  std::vector<std::unique_ptr<SceneObject>> originals;
  originals.push_back(std::make_unique<SceneObject>("Plain"));
  originals.push_back(std::make_unique<SceneObject>("Holder"));
  originals.back()->CreateChild("Deep").AddComponent<Opaque>();
  LogCapture capture;
  EXPECT_TRUE(CopyTrees(originals, 3).empty());
  EXPECT_TRUE(capture.Lines().empty()) << "the caller decides what to do, so nothing is warned";
}

// Numbered, and pointing at the next component of its object, so order and references show.
class Numbered final : public Cloneable<Numbered> {
public:
  explicit Numbered(int value = 0) : number(value) {}
  int number;
  Ref<Numbered> next;
  void RemapReferences(const CopyMap& map) override { next = map.Remap(next); }
};

std::vector<int> Numbers(const SceneObject& object) {
  std::vector<int> numbers;
  for (const auto& component : object.Components()) numbers.push_back(static_cast<Numbered&>(*component).number);
  return numbers;
}

// Objects with few components hold them in place and ones with more on the heap: a copy of
// either has every component in order, pointing into itself, every child, and takes removals
// and additions like the original.
TEST_F(Templates, CopiesKeepEveryComponentAndChildInOrder) {
  struct Case {
    int components;
    int children;
  };
  for (const Case c : {Case{1, 0}, Case{6, 1}, Case{7, 3}, Case{13, 5}, Case{17, 9}}) {
    SCOPED_TRACE(std::to_string(c.components) + " components, " + std::to_string(c.children) + " children");
    SceneObject original("Many");
    std::vector<int> expected;
    std::vector<Numbered*> numbered;
    for (int i = 0; i < c.components; ++i) {
      numbered.push_back(&original.AddComponent<Numbered>(i));
      expected.push_back(i);
    }
    for (int i = 0; i < c.components; ++i) numbered[i]->next = *numbered[(i + 1) % c.components];
    for (int i = 0; i < c.children; ++i) original.CreateChild("Child" + std::to_string(i)).AddComponent<Numbered>(100 + i);

    std::unique_ptr<SceneObject> copy = CopyTree(original);
    ASSERT_EQ(Numbers(*copy), expected);
    for (std::size_t i = 0; i < copy->Components().size(); ++i) {
      const auto& component = static_cast<const Numbered&>(*copy->Components()[i]);
      EXPECT_EQ(component.next.Get(), copy->Components()[(i + 1) % c.components].get()) << "component " << i;
    }
    ASSERT_EQ(copy->ChildCount(), static_cast<std::size_t>(c.children));
    for (int i = 0; i < c.children; ++i) {
      EXPECT_EQ(copy->Child(i).Name(), "Child" + std::to_string(i));
      EXPECT_THAT(Numbers(copy->Child(i)), ElementsAre(100 + i));
    }

    // Removing the first, then adding two more, keeps the order of the rest.
    Detail::DestroyComponentNow(*copy->Components()[0]);
    copy->AddComponent<Numbered>(50);
    copy->AddComponent<Numbered>(51);
    expected.erase(expected.begin());
    expected.push_back(50);
    expected.push_back(51);
    EXPECT_EQ(Numbers(*copy), expected);
    EXPECT_EQ(Numbers(original).size(), static_cast<std::size_t>(c.components)) << "the original keeps its own";
  }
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
