/*
 * Checks loading, unloading and searching of scenes through the scene manager. Factories
 * registered by name fill a scene, and each request returns an operation that reports completion,
 * success or an error. Asynchronous requests are carried out in the scene step of a later frame,
 * whereas LoadNow acts at once. The fixture logs recorder calls and sceneLoaded notifications
 * together, and LoadedNames shows which scenes are present and in what order. The last test drives
 * a manager with no runtime at all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

class Scenes : public RuntimeTest {
protected:
  Scenes() {
    SceneManager& scenes = runtime.Scenes();
    scenes.SetBuildScenes({"Game", "Level1", "Level2", "Broken"});
    for (const char* name : {"Game", "Level1", "Level2"}) {
      scenes.RegisterSceneFactory(name, [this, name](Scene& s) {
        s.CreateObject(std::string(name) + "Root").AddComponent<Recorder>(log).recordUpdates = false;
      });
    }
    scenes.RegisterSceneFactory("Broken", [](Scene& s) {
      // Creates an object before throwing, so a failed load has a partly built scene to discard.
      s.CreateObject("HalfBuilt");
      throw std::runtime_error("assets/scenes/Broken.json: /objects/0: expected an object");
    });
    scenes.sceneLoaded.Subscribe([this](Scene& s, LoadSceneMode mode) {
      log.lines.push_back("loaded " + s.Name() + " " + LoadSceneModeName(mode));
    });
  }
  std::vector<std::string> LoadedNames() {
    std::vector<std::string> names;
    for (const auto& s : runtime.Scenes().LoadedScenes()) names.push_back(s->Name());
    return names;
  }
};

TEST_F(Scenes, BuildListGivesCountAndIndex) {
  EXPECT_EQ(runtime.Scenes().SceneCountInBuildSettings(), 4);
  EXPECT_EQ(runtime.Scenes().GetBuildIndex("Level2"), 2);
  // Indexes count from zero in build-list order, and a name outside the list gives -1.
  EXPECT_EQ(runtime.Scenes().GetBuildIndex("Level9"), -1);
}

TEST_F(Scenes, AdditiveLoadCompletesOnALaterFrameAfterTheNotification) {
  auto op = runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  op->OnCompleted([this](AsyncOperation& o) { log.lines.push_back("completed " + o.SceneName()); });
  EXPECT_FALSE(op->IsDone());
  // The scene cannot be found by name until its load has been carried out, even though the
  // operation exists.
  EXPECT_EQ(runtime.Scenes().GetSceneByName("Level1"), nullptr);
  Frames(1);
  EXPECT_TRUE(op->Succeeded());
  EXPECT_THAT(log.lines, ElementsAre("Level1Root.Awake", "Level1Root.OnEnable", "loaded Level1 additive",
                                     "completed Level1", "Level1Root.Start"));
  // Test is the fixture's own scene, which an additive load keeps and leaves first.
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Level1"));
  ASSERT_NE(runtime.Scenes().GetSceneByName("Level1"), nullptr);
  EXPECT_EQ(runtime.Scenes().GetSceneByName("Level1")->BuildIndex(), 1);
}

TEST_F(Scenes, LoadRequestedDuringTheSceneStepWaitsForTheNextFrame) {
  // This handler runs inside the scene step. Its new request must not join the pass in progress,
  // or Level1 would already be loaded after the first frame.
  runtime.Scenes().LoadSceneAsync("Game", LoadSceneMode::Additive)->OnCompleted([this](AsyncOperation&) {
    runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  });
  Frames(1);
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Game"));
  Frames(1);
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Game", "Level1"));
}

// The start scene is there before the first frame; nothing else is pulled forward with it.
TEST_F(Scenes, LoadNowLoadsAtOnceAndLeavesOtherRequestsForTheSceneStep) {
  auto earlier = runtime.Scenes().LoadSceneAsync("Level2", LoadSceneMode::Additive);
  auto op = runtime.Scenes().LoadNow("Game");
  // Game is already loaded, so the handler runs during registration and puts Level1 in the queue
  // behind Level2. One frame then loads both, in that order.
  op->OnCompleted([this](AsyncOperation&) { runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive); });
  EXPECT_TRUE(op->Succeeded());
  EXPECT_THAT(log.lines, ElementsAre("GameRoot.Awake", "GameRoot.OnEnable", "loaded Game single"));
  // The single load removed the Test scene but left the queued Level2 request alone.
  EXPECT_THAT(LoadedNames(), ElementsAre("Game"));
  EXPECT_FALSE(earlier->IsDone());
  Frames(1);
  EXPECT_THAT(LoadedNames(), ElementsAre("Game", "Level2", "Level1"));

  LogCapture capture;
  // Fails immediately, without a frame. The scenes already loaded stay, although LoadNow would
  // have replaced them on success.
  auto refused = runtime.Scenes().LoadNow("Broken");
  EXPECT_TRUE(refused->IsDone());
  EXPECT_FALSE(refused->Succeeded());
  EXPECT_THAT(LoadedNames(), ElementsAre("Game", "Level2", "Level1"));
}

TEST_F(Scenes, SingleLoadReplacesEveryLoadedScene) {
  runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  Frames(1);
  log.Clear();
  runtime.Scenes().LoadScene("Game");
  Frames(1);
  EXPECT_THAT(LoadedNames(), ElementsAre("Game"));
  // The old scene is fully disabled and destroyed before the first Awake of the new one, so
  // objects of the two never run side by side.
  EXPECT_THAT(log.lines, ElementsAre("Level1Root.OnDisable", "Level1Root.OnDestroy", "GameRoot.Awake",
                                     "GameRoot.OnEnable", "loaded Game single", "GameRoot.Start"));
  EXPECT_EQ(runtime.Scenes().ActiveScene()->Name(), "Game");
}

TEST_F(Scenes, RefusedOrUnknownSceneChangesNothing) {
  runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  Frames(1);
  LogCapture capture;
  // Both requests use single mode, so either one would have replaced Test and Level1 had it
  // succeeded.
  auto broken = runtime.Scenes().LoadScene("Broken");
  auto missing = runtime.Scenes().LoadScene("Level9");
  Frames(1);
  EXPECT_TRUE(broken->IsDone());
  EXPECT_FALSE(broken->Succeeded());
  EXPECT_THAT(broken->Error(), ::testing::HasSubstr("Broken.json: /objects/0: expected an object"));
  EXPECT_FALSE(missing->Succeeded());
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Level1"));
  // One line for each failed load.
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST_F(Scenes, UnloadByBuildIndex) {
  runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  runtime.Scenes().LoadSceneAsync("Level2", LoadSceneMode::Additive);
  Frames(1);
  // Build index 1 is Level1. The unload is queued like a load, so all three scenes are still
  // listed until the next frame.
  auto op = runtime.Scenes().UnloadSceneAsync(1);
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Level1", "Level2"));
  Frames(1);
  EXPECT_TRUE(op->Succeeded());
  EXPECT_THAT(LoadedNames(), ElementsAre("Test", "Level2"));
  LogCapture capture;
  // Level1 is in the build list but no longer loaded, so the operation ends without success.
  auto none = runtime.Scenes().UnloadSceneAsync(1);
  Frames(1);
  EXPECT_FALSE(none->Succeeded());
}

struct Marker : Component {
  explicit Marker(std::string markerId) : id(std::move(markerId)) {}
  std::string id;
};

TEST_F(Scenes, FindObjectsOfTypeFollowsLookupOrderAndSkipsInactive) {
  // Replaces the fixture's factory for Level2. Markers have distinct ids so that the result order
  // can be read directly.
  runtime.Scenes().RegisterSceneFactory("Level2", [](Scene& s) {
    SceneObject& a = s.CreateObject("A");
    a.AddComponent<Marker>("L2.A1");
    a.AddComponent<Marker>("L2.A2");
    a.CreateChild("A.child").AddComponent<Marker>("L2.A.child");
    SceneObject& off = s.CreateObject("Off");
    off.AddComponent<Marker>("L2.Off");
    // Its marker L2.Off must be missing from the results.
    off.SetActive(false);
    s.CreateObject("B").AddComponent<Marker>("L2.B");
  });
  SceneObject& first = scene.CreateObject("First");
  first.CreateChild("Deep").AddComponent<Marker>("T.Deep");
  scene.CreateObject("Second").AddComponent<Marker>("T.Second");
  // Added last but expected first: the search follows the hierarchy, not the order of creation. It
  // takes an object's own components, then its children, then the next root, one scene after
  // another in load order.
  first.AddComponent<Marker>("T.First");
  runtime.Scenes().LoadSceneAsync("Level2", LoadSceneMode::Additive);
  Frames(1);
  std::vector<std::string> ids;
  for (Marker* m : FindObjectsOfType<Marker>()) ids.push_back(m->id);
  EXPECT_THAT(ids, ElementsAre("T.First", "T.Deep", "T.Second", "L2.A1", "L2.A2", "L2.A.child", "L2.B"));
  EXPECT_EQ(FindObjectOfType<Marker>()->id, "T.First");
}

// The scene manager is handed what it needs instead of looking for a runtime: a tool may load
// scenes with none, and its objects still see their whole lifecycle apart from Start and updates.
TEST(ScenesWithoutARuntime, LoadAndUnloadRunTheLifecycle) {
  // A plain TEST is used because the fixture would create a runtime. This stops the test early if
  // one is still alive.
  ASSERT_FALSE(Runtime::Exists());
  TestSupport::CallLog log;
  SceneManager scenes;
  scenes.SetBuildScenes({"Tool"});
  scenes.RegisterSceneFactory("Tool", [&log](Scene& s) {
    s.CreateObject("Panel").AddComponent<Recorder>(log).recordUpdates = false;
  });
  EXPECT_TRUE(scenes.LoadNow("Tool")->Succeeded());
  // Takes effect at once, as there are no frames to wait for. Start is absent from the expected
  // lines for the same reason.
  scenes.UnloadAll();
  EXPECT_THAT(log.lines, ElementsAre("Panel.Awake", "Panel.OnEnable", "Panel.OnDisable", "Panel.OnDestroy"));
}

}  // namespace
