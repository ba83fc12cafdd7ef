/*
 * These tests build a GameHost from a GameHostSettings, look at what it has set up, and let it go
 * out of scope to see what it leaves behind. The configure and startup hooks in the settings run
 * while the host is being built, so what they record shows how far the build has come. The engine
 * state they look at, such as the current save store, screen and media backends, is reached
 * through static or free calls, so a host that did not clean up would show in the checks after its
 * block.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_host.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/media/audio_backend.h"
#include "platform/media/haptics.h"
#include "platform/rx/scheduler.h"
#include "platform/store/save_store.h"
#include "platform/tween/tween_manager.h"
#include "platform/ui/screen.h"
#include "support/recorder.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::CallLog;
using TestSupport::Recorder;

// Each word brings its own leading space, so "configure:" plus the result reads "configure:
// modules save". The word "modules" needs all three modules: if one is missing, the whole word
// drops out and the exact match on the log fails.
std::string WhatIsThere(Runtime& runtime) {
  std::string what;
  if (runtime.FindModule<Input>() && runtime.FindModule<Rx::Scheduler>() && runtime.FindModule<TweenManager>()) {
    what += " modules";
  }
  if (SaveStore::HasCurrent()) what += " save";
  if (runtime.Scenes().SceneCount() > 0) what += " scene";
  return what;
}

// Each step finds what the steps before it built, and the start scene goes while the save and
// the modules are still there.
TEST(GameHostTest, BuildsInOneOrderAndQuitsBeforeTakingItDown) {
  // Declared outside the block because the table's recorder still writes to it while the host is
  // being destroyed at the closing brace.
  CallLog log;
  {
    GameHostSettings settings;
    settings.configure = [&log](Runtime& runtime) {
      log.lines.push_back("configure:" + WhatIsThere(runtime));
      runtime.Scenes().SetBuildScenes({"Start"});
      runtime.Scenes().RegisterSceneFactory("Start", [&log, &runtime](Scene& scene) {
        Recorder& recorder = scene.CreateObject("Table").AddComponent<Recorder>(log);
        recorder.recordUpdates = false;
        recorder.onDestroy = [&log, &runtime](Recorder&) { log.lines.push_back("destroyed with:" + WhatIsThere(runtime)); };
      });
    };
    settings.startup = [&log](Runtime& runtime) {
      log.lines.push_back("startup:" + WhatIsThere(runtime));
      runtime.OnFirstSceneLoaded([&log] { log.lines.push_back("first scene loaded"); });
    };
    settings.startScene = "Start";
    GameHost host(std::move(settings));
    EXPECT_TRUE(host.StartScene().Succeeded());
    EXPECT_EQ(host.Runtime().GetClock().frameCount, 0) << "the start scene is there before the first frame";
    host.Runtime().Frame(1.0 / 60.0);
  }
  // Neither hook line ends in "scene": configure only registers the factory, and startup still
  // runs before the scene is loaded. The last line does end in it, so the scene still counts while
  // its objects are being destroyed.
  EXPECT_THAT(log.lines, ElementsAre("configure: modules save", "startup: modules save", "Table.Awake",
                                     "Table.OnEnable", "first scene loaded", "Table.Start", "Table.OnDisable",
                                     "Table.OnDestroy", "destroyed with: modules save scene"));
  EXPECT_FALSE(Runtime::Exists());
  EXPECT_FALSE(SaveStore::HasCurrent());
}

// The screen, the audio and haptics backends are the run's while the game is up, before its
// first hook runs, and what was there before comes back after.
TEST(GameHostTest, InstallsTheRunsScopesAndPutsBackWhatWasThere) {
  LogCapture capture;  // no start scene: its refusal is not the point here
  // Holds the 300x400 set below, a size unlike the run's 800x600, so that a size left over from
  // the host would show.
  const Screen::Scope outer;
  Screen::SetSize(300, 400);
  AudioBackend& audioBefore = CurrentAudioBackend();
  HapticsBackend& hapticsBefore = Haptics::Backend();
  // The settings take plain pointers to these two, so they are declared before the host and
  // outlive it.
  HeadlessAudioBackend audio;
  HeadlessHapticsBackend haptics;
  std::vector<std::string> seen;
  {
    GameHostSettings settings;
    settings.screenSize = std::array<int, 2>{800, 600};
    settings.safeArea = Rect{0.0f, 50.0f, 800.0f, 500.0f};
    settings.audio = &audio;
    settings.haptics = &haptics;
    settings.configure = [&](Runtime&) {
      seen.push_back("screen " + std::to_string(Screen::Width()) + "x" + std::to_string(Screen::Height()) +
                     " safe from " + std::to_string(static_cast<int>(Screen::SafeArea().y)));
      seen.push_back(&CurrentAudioBackend() == &audio ? "the run's audio" : "other audio");
      seen.push_back(&Haptics::Backend() == &haptics ? "the run's haptics" : "other haptics");
    };
    GameHost host(std::move(settings));
  }
  EXPECT_THAT(seen, ElementsAre("screen 800x600 safe from 50", "the run's audio", "the run's haptics"));
  EXPECT_EQ(Screen::Size(), Vector2(300.0f, 400.0f));
  // The safe area is the whole 300x400 screen again, with nothing left of the run's offset of 50.
  EXPECT_EQ(Screen::SafeArea(), (Rect{0.0f, 0.0f, 300.0f, 400.0f}));
  EXPECT_EQ(&CurrentAudioBackend(), &audioBefore);
  EXPECT_EQ(&Haptics::Backend(), &hapticsBefore);
}

// A replay's save in memory starts with the recorded values; a save file keeps its own.
TEST(GameHostTest, StartsASaveInMemoryWithTheValuesGiven) {
  LogCapture capture;
  const TestSupport::TempFolder folder;
  const std::string file = folder.File("save.db");
  SaveStore::Open(file)->SetInt("level", 7);
  for (const bool inMemory : {true, false}) {
    SCOPED_TRACE(inMemory ? "in memory" : "a save file");
    GameHostSettings settings;
    // Leaving savePath unset is what selects the save in memory.
    if (!inMemory) settings.savePath = file;
    settings.startingSave = {{"level", 2}, {"currency", 250}};
    GameHost host(std::move(settings));
    using Entry = SaveStore::Entry;
    if (inMemory) {
      EXPECT_THAT(host.StartingSave(), ::testing::UnorderedElementsAre(Entry{"level", 2}, Entry{"currency", 250}));
    } else {
      // The given values are not merged into a file: level stays 7 rather than 2, and currency is
      // not added.
      EXPECT_THAT(host.StartingSave(), ElementsAre(Entry{"level", 7}));
    }
  }
}

// A refused scene does not stop the host from being built. The load counts as done but not
// succeeded, so IsDone alone does not tell a caller that the scene is there.
TEST(GameHostTest, TellsOfARefusedStartScene) {
  LogCapture capture;
  GameHostSettings settings;
  settings.startScene = "Nowhere";
  GameHost host(std::move(settings));
  EXPECT_TRUE(host.StartScene().IsDone());
  EXPECT_FALSE(host.StartScene().Succeeded());
  EXPECT_THAT(host.StartScene().Error(), ::testing::HasSubstr("'Nowhere' is not in the build scene list"));
}

}  // namespace
}  // namespace App
