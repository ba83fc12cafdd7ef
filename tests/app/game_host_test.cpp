/*
 * Builds a game host, runs a frame and takes the host down again, while hooks and a recording
 * component write what exists at each moment into one list. The order of that list is the main
 * check: configure, startup, the start scene, then teardown. A second test gives the host a start
 * scene it does not know and reads the failure from the finished load.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_host.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/rx/scheduler.h"
#include "platform/store/save_store.h"
#include "platform/tween/tween_manager.h"
#include "support/recorder.h"

namespace App {
namespace {

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::CallLog;
using TestSupport::Recorder;

// Each part brings its own leading space, so "configure:" becomes "configure: modules save". The
// modules count only when all three are found.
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
  // Declared outside the block because the host's teardown at the closing brace still writes to
  // it.
  CallLog log;
  {
    GameHostSettings settings;
    settings.configure = [&log](Runtime& runtime) {
      log.lines.push_back("configure:" + WhatIsThere(runtime));
      runtime.Scenes().SetBuildScenes({"Start"});
      runtime.Scenes().RegisterSceneFactory("Start", [&log, &runtime](Scene& scene) {
        Recorder& recorder = scene.CreateObject("Table").AddComponent<Recorder>(log);
        // Update lines are switched off, so the frame below adds no entries that would depend on
        // how many updates it runs.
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
  // The lines from Table.OnDisable on come from the host's destruction. The last one still lists
  // the scene, which is counted while its objects are being destroyed.
  EXPECT_THAT(log.lines, ElementsAre("configure: modules save", "startup: modules save", "Table.Awake",
                                     "Table.OnEnable", "first scene loaded", "Table.Start", "Table.OnDisable",
                                     "Table.OnDestroy", "destroyed with: modules save scene"));
  EXPECT_FALSE(Runtime::Exists());
  EXPECT_FALSE(SaveStore::HasCurrent());
}

TEST(GameHostTest, TellsOfARefusedStartScene) {
  LogCapture capture;
  GameHostSettings settings;
  settings.startScene = "Nowhere";
  GameHost host(std::move(settings));
  // A refused load is done as well as failed, so IsDone() alone does not tell that the scene is
  // there.
  EXPECT_TRUE(host.StartScene().IsDone());
  EXPECT_FALSE(host.StartScene().Succeeded());
  EXPECT_THAT(host.StartScene().Error(), ::testing::HasSubstr("'Nowhere' is not in the build scene list"));
}

}  // namespace
}  // namespace App
