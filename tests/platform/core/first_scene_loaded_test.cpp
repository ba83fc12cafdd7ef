/*
 * Checks when the runtime fires its first-scene-loaded handlers and how often. The fixture
 * registers two working scene factories and one that throws, then sends recorder calls, the
 * sceneLoaded event, load completions and the handler itself into one shared log, so a test is
 * mostly a comparison of line order. A load is only a request until Frames advances the runtime,
 * so tests queue loads, step, and then read the log.
 */
#include <algorithm>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

class FirstSceneLoaded : public RuntimeTest {
protected:
  FirstSceneLoaded() {
    SceneManager& scenes = runtime.Scenes();
    scenes.SetBuildScenes({"Game", "Level1", "Broken"});
    for (const char* name : {"Game", "Level1"}) {
      // Capturing name by value copies a pointer to a string literal, which stays valid after the
      // loop when the factory runs in a later frame. Turning recordUpdates off keeps the per-frame
      // calls out of the log but leaves Awake, OnEnable and Start.
      scenes.RegisterSceneFactory(name, [this, name](Scene& s) {
        SceneObject& root = s.CreateObject(name);
        root.AddComponent<Recorder>(log).recordUpdates = false;
        root.CreateChild(std::string(name) + "Child").AddComponent<Recorder>(log).recordUpdates = false;
      });
    }
    scenes.RegisterSceneFactory("Broken", [](Scene&) { throw std::runtime_error("does not fit"); });
    scenes.sceneLoaded.Subscribe([this](Scene& s, LoadSceneMode) { log.lines.push_back("loaded " + s.Name()); });
    runtime.OnFirstSceneLoaded([this] { log.lines.push_back("first scene loaded"); });
  }

  void Load(const char* name, LoadSceneMode mode = LoadSceneMode::Single) {
    // The handler can be attached after the request because the load finishes in a later frame. It
    // logs failed loads as well, since completion does not imply success.
    runtime.Scenes().LoadSceneAsync(name, mode)->OnCompleted([this](AsyncOperation& op) {
      log.lines.push_back("completed " + op.SceneName());
    });
  }
};

TEST_F(FirstSceneLoaded, RunsAfterTheSceneIsEnabledAndAnnouncedAndBeforeAnyStart) {
  Load("Game");
  Frames(1);
  EXPECT_THAT(log.lines,
              ElementsAre("Game.Awake", "Game.OnEnable", "GameChild.Awake", "GameChild.OnEnable", "loaded Game",
                          "completed Game", "first scene loaded", "Game.Start", "GameChild.Start"));
  EXPECT_TRUE(runtime.Scenes().HasLoadedFirstScene());
}

TEST_F(FirstSceneLoaded, RunsOnceHoweverManyScenesFollow) {
  Load("Game");
  Frames(1);
  Load("Level1", LoadSceneMode::Additive);
  Frames(1);
  Load("Game");
  Frames(1);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "first scene loaded"), 1);
}

TEST_F(FirstSceneLoaded, OnlyACompletedLoadCounts) {
  Frames(2);
  EXPECT_THAT(log.lines, IsEmpty()) << "the fixture's scene was made, not loaded";
  LogCapture quiet;
  // Broken has a factory that throws and Missing is not in the build list. Both operations
  // complete, yet neither uses up the one-time notification, which the later Level1 load still
  // triggers.
  Load("Broken");
  Load("Missing");
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("completed Broken", "completed Missing"));
  log.Clear();
  Load("Level1", LoadSceneMode::Additive);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Level1.Awake", "Level1.OnEnable", "Level1Child.Awake", "Level1Child.OnEnable",
                                     "loaded Level1", "completed Level1", "first scene loaded", "Level1.Start",
                                     "Level1Child.Start"));
}

TEST_F(FirstSceneLoaded, HandlersAddedLaterRunAtOnceAndRemovedOnesNever) {
  Disposable removed = runtime.OnFirstSceneLoaded([this] { log.lines.push_back("removed handler"); });
  removed.Dispose();
  // The outer handler registers another one while handlers are running. The inner one must still
  // run in the same pass, ahead of Start.
  runtime.OnFirstSceneLoaded(
      [this] { runtime.OnFirstSceneLoaded([this] { log.lines.push_back("added while running"); }); });
  Load("Game");
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Game.Awake", "Game.OnEnable", "GameChild.Awake", "GameChild.OnEnable",
                                     "loaded Game", "completed Game", "first scene loaded", "added while running",
                                     "Game.Start", "GameChild.Start"));
  log.Clear();
  // No frame is stepped after this, so the expected line proves the handler was called inside the
  // registration itself.
  runtime.OnFirstSceneLoaded([this] { log.lines.push_back("added after"); });
  EXPECT_THAT(log.lines, ElementsAre("added after"));
}

}  // namespace
