/*
 * These tests fix the order in which the runtime calls a component's lifecycle methods while
 * scenes load, objects are switched on and off, and things are destroyed. Recorder components
 * append a line such as "A.Awake" to a shared log for each call, and the tests compare the whole
 * log, so an extra, missing or misplaced call fails. The usual pattern is to build objects, run a
 * frame to get past startup, clear the log, act, and compare.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

// Frames and log are made public again because the case functions of
// DeactivationAndDestructionOrder are plain lambdas that reach the fixture only through a
// Lifecycle reference.
class Lifecycle : public RuntimeTest {
public:
  // Root(A) with children Child1(B) and Child2(C); Child1 has Grandchild(D). Built in a scene
  // that loads next frame, so the whole tree comes up together.
  void LoadTree() {
    runtime.Scenes().SetBuildScenes({"Tree"});
    // The factory does not run here but in the scene step of the next frame, so a test has to run
    // a frame before it can use Find.
    runtime.Scenes().RegisterSceneFactory("Tree", [this](Scene& s) {
      SceneObject& root = s.CreateObject("Root");
      root.AddComponent<Recorder>(log, "A");
      SceneObject& child1 = root.CreateChild("Child1");
      // Two recorders on one object show the order between components as well as between objects.
      child1.AddComponent<Recorder>(log, "B1");
      child1.AddComponent<Recorder>(log, "B2");
      child1.CreateChild("Grandchild").AddComponent<Recorder>(log, "D");
      root.CreateChild("Child2").AddComponent<Recorder>(log, "C");
    });
    runtime.Scenes().LoadSceneAsync("Tree", LoadSceneMode::Additive);
  }
  using RuntimeTest::Frames;
  using RuntimeTest::log;
  // The result is dereferenced unchecked, so the scene must be loaded and the object must still
  // exist.
  SceneObject& Find(const char* name) { return *runtime.Scenes().GetSceneByName("Tree")->FindObject(name); }
  // Reaches only recorders that already exist, so call it after the frame that loads the tree.
  void Quiet() {
    for (Recorder* r : FindObjectsOfType<Recorder>()) r->recordUpdates = false;
  }
};

TEST_F(Lifecycle, SceneLoadCreatesAndEnablesPerObjectThenStartsBeforeFirstUpdate) {
  LoadTree();
  EXPECT_TRUE(log.lines.empty()) << "nothing runs before the frame's scene step";
  Frames(1);
  // Awake and OnEnable come in pairs, component by component, then Start and each update pass run
  // over the whole tree before the next pass begins. The walk is depth first: D, below Child1,
  // comes before C on Child2.
  EXPECT_THAT(log.lines,
              ElementsAre("A.Awake", "A.OnEnable", "B1.Awake", "B1.OnEnable", "B2.Awake", "B2.OnEnable", "D.Awake",
                          "D.OnEnable", "C.Awake", "C.OnEnable", "A.Start", "B1.Start", "B2.Start", "D.Start",
                          "C.Start", "A.FixedUpdate", "B1.FixedUpdate", "B2.FixedUpdate", "D.FixedUpdate",
                          "C.FixedUpdate", "A.Update", "B1.Update", "B2.Update", "D.Update", "C.Update",
                          "A.LateUpdate", "B1.LateUpdate", "B2.LateUpdate", "D.LateUpdate", "C.LateUpdate"));
}

TEST_F(Lifecycle, DeactivationAndDestructionOrder) {
  LoadTree();
  Frames(1);
  Quiet();

  struct Case {
    const char* what;
    std::function<void(Lifecycle&)> act;
    std::vector<std::string> expected;
  };
  // Each case runs on the tree as the previous one left it.
  const std::vector<Case> cases = {
      {"deactivating a parent disables its subtree, parent first",
       [](Lifecycle& t) { t.Find("Child1").SetActive(false); },
       {"B1.OnDisable", "B2.OnDisable", "D.OnDisable"}},
      {"an inactive child stays off while its parent toggles",
       [](Lifecycle& t) {
         // Child1 is already inactive here, so switching off Grandchild logs nothing. When Child1
         // returns, D is held back by its own object's flag.
         t.Find("Grandchild").SetActive(false);
         t.Find("Child1").SetActive(true);
       },
       {"B1.OnEnable", "B2.OnEnable"}},
      {"reactivating the child brings it back",
       [](Lifecycle& t) { t.Find("Grandchild").SetActive(true); },
       {"D.OnEnable"}},
      {"a disabled component misses its object's activation",
       [](Lifecycle& t) {
         // This logs C.OnDisable at once, ahead of the lines from Root. C then stays out of both
         // toggles, since its own enabled flag is off.
         t.Find("Child2").GetComponent<Recorder>()->SetEnabled(false);
         t.Find("Root").SetActive(false);
         t.Find("Root").SetActive(true);
       },
       {"C.OnDisable", "A.OnDisable", "B1.OnDisable", "B2.OnDisable", "D.OnDisable", "A.OnEnable", "B1.OnEnable",
        "B2.OnEnable", "D.OnEnable"}},
      {"destroying waits for the end of the frame; OnDisable parent first, OnDestroy in reverse of Awake",
       [](Lifecycle& t) {
         // C was left disabled by the previous case, so it gets no second OnDisable but still gets
         // OnDestroy. Awake ran as A, B1, B2, D, C, which reversed gives the order expected here.
         Destroy(t.Find("Root"));
         EXPECT_TRUE(t.log.lines.empty());
         t.Frames(1);
       },
       {"A.OnDisable", "B1.OnDisable", "B2.OnDisable", "D.OnDisable", "C.OnDestroy", "D.OnDestroy", "B2.OnDestroy",
        "B1.OnDestroy", "A.OnDestroy"}},
  };
  for (const Case& c : cases) {
    // Each expected list holds the lines of one case only, even though the tree carries its state
    // over to the next.
    log.Clear();
    c.act(*this);
    EXPECT_THAT(log.lines, ElementsAreArray(c.expected)) << c.what;
  }
}

TEST_F(Lifecycle, InactiveObjectAwakesOnFirstActivation) {
  SceneObject& object = scene.CreateObject("Sleeper");
  // Switched off before the component is added, because adding one to an active object wakes it
  // right away.
  object.SetActive(false);
  object.AddComponent<Recorder>(log);
  Frames(2);
  EXPECT_TRUE(log.lines.empty());
  object.SetActive(true);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Sleeper.Awake", "Sleeper.OnEnable", "Sleeper.Start", "Sleeper.FixedUpdate",
                                     "Sleeper.Update", "Sleeper.LateUpdate"));
}

// Start has not run when the component is disabled, so it stays pending through the first frame
// and follows the later OnEnable. Awake is not repeated.
TEST_F(Lifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
  SceneObject& object = scene.CreateObject("Obj");
  auto& recorder = object.AddComponent<Recorder>(log);
  recorder.SetEnabled(false);  // already awake and enabled by now
  log.Clear();
  Frames(1);
  EXPECT_TRUE(log.lines.empty());
  recorder.recordUpdates = false;
  recorder.SetEnabled(true);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Obj.OnEnable", "Obj.Start"));
}

TEST_F(Lifecycle, ComponentEnabledDuringUpdateStartsNextFrame) {
  SceneObject& object = scene.CreateObject("Spawner");
  auto& spawner = object.AddComponent<Recorder>(log);
  spawner.recordUpdates = false;
  Recorder* spawned = nullptr;
  spawner.onUpdate = [&](Recorder& self) {
    // The spawner also updates in the second frame and would create another child without this
    // check.
    if (spawned) return;
    spawned = &self.GetSceneObject().CreateChild("Late").AddComponent<Recorder>(log);
  };
  Frames(1);
  // Awake and OnEnable of the new component ran inside the first frame and are cleared here, which
  // leaves Start as its first line in the next one.
  log.Clear();
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Late.Start", "Late.FixedUpdate", "Late.Update", "Late.LateUpdate"));
}

TEST_F(Lifecycle, AwakeThatDeactivatesItsObjectStopsTheRest) {
  SceneObject& object = scene.CreateObject("Shy");
  object.SetActive(false);
  auto& first = object.AddComponent<Recorder>(log, "first");
  object.AddComponent<Recorder>(log, "second");
  // The object goes inactive halfway through its own activation: first gets no OnEnable and second
  // is not woken. The next activation picks up from there, with OnEnable alone for first and a
  // full Awake and OnEnable for second.
  first.onAwake = [](Recorder& self) { self.GetSceneObject().SetActive(false); };
  object.SetActive(true);
  EXPECT_THAT(log.lines, ElementsAre("first.Awake"));
  log.Clear();
  first.onAwake = nullptr;
  object.SetActive(true);
  EXPECT_THAT(log.lines, ElementsAre("first.OnEnable", "second.Awake", "second.OnEnable"));
}

TEST_F(Lifecycle, DisablingDuringUpdateSkipsLaterCallsThatFrame) {
  SceneObject& a = scene.CreateObject("A");
  SceneObject& b = scene.CreateObject("B");
  auto& ra = a.AddComponent<Recorder>(log);
  b.AddComponent<Recorder>(log);
  Frames(1);
  ra.onUpdate = [&b](Recorder&) { b.SetActive(false); };
  log.Clear();
  Frames(1);
  // B had its FixedUpdate before A's Update switched it off, then loses both Update and
  // LateUpdate. Only A remains in the update list.
  EXPECT_THAT(log.lines, ElementsAre("A.FixedUpdate", "B.FixedUpdate", "A.Update", "B.OnDisable", "A.LateUpdate"));
  EXPECT_EQ(runtime.UpdateListSize(), 1u);
}

// Counts the calls of the update passes its type overrides; the others are the defaults.
struct Counted : Component {
  int calls = 0;
};
struct UpdateOnly final : Counted {
  void Update() override { ++calls; }
};
struct FixedOnly final : Counted {
  void FixedUpdate() override { ++calls; }
};
struct LateOnly final : Counted {
  void LateUpdate() override { ++calls; }
};
struct NoUpdates final : Counted {};

TEST_F(Lifecycle, UpdatePassesKeepCallingWhatEachTypeOverrides) {
  // Every other frame has no fixed step, so a type seen only in frames without one is not
  // mistaken for one that does nothing.
  runtime.GetClock().fixedDeltaTime = 2.0 * HeadlessDriver::DefaultStep;
  SceneObject& object = scene.CreateObject("Mixed");
  Counted* counted[] = {&object.AddComponent<NoUpdates>(), &object.AddComponent<UpdateOnly>(),
                        &object.AddComponent<FixedOnly>(), &object.AddComponent<LateOnly>()};
  Frames(6);
  // Switching the object off and on takes its components out of the passes and puts them back,
  // which must neither lose a call nor double one.
  object.SetActive(false);
  object.SetActive(true);
  Frames(2);
  // In the order of the array above: 6 + 2 = 8 frames give 8 calls to Update and LateUpdate, and a
  // fixed step twice as long as a frame gives 8 / 2 = 4 calls to FixedUpdate.
  const int expected[] = {0, 8, 4, 8};
  for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(counted[i]->calls, expected[i]) << "component " << i;
  EXPECT_EQ(runtime.UpdateListSize(), 3u) << "the one that does nothing is left out of the passes";
}

TEST_F(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  SceneObject& object = scene.CreateObject("Obj");
  auto& doomed = object.AddComponent<Recorder>(log, "doomed");
  auto& kept = object.AddComponent<Recorder>(log, "kept");
  doomed.recordUpdates = kept.recordUpdates = false;
  Frames(1);
  log.Clear();
  Destroy(doomed);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("doomed.OnDisable", "doomed.OnDestroy"));
  EXPECT_EQ(object.Components().size(), 1u);
  // Both components have the same type, so the lookup has to return the survivor and not the
  // destroyed one that was added first.
  EXPECT_EQ(object.GetComponent<Recorder>(), &kept);
}

// ActiveSelf is the object's own flag and ignores its ancestors, while ActiveInHierarchy also
// needs every ancestor to be active. The leaf's own flag stays on throughout, so its result
// changes only with what is above it.
TEST_F(Lifecycle, ActiveInHierarchyFollowsAncestors) {
  SceneObject& root = scene.CreateObject("Root");
  SceneObject& mid = root.CreateChild("Mid");
  SceneObject& leaf = mid.CreateChild("Leaf");
  root.SetActive(false);
  EXPECT_FALSE(leaf.ActiveInHierarchy());
  EXPECT_TRUE(leaf.ActiveSelf());
  root.SetActive(true);
  mid.SetActive(false);
  EXPECT_TRUE(root.ActiveInHierarchy());
  EXPECT_FALSE(leaf.ActiveInHierarchy());
  // Moving the leaf out from under the inactive parent makes it active again.
  leaf.SetParent(&root);
  EXPECT_TRUE(leaf.ActiveInHierarchy());
}

}  // namespace
