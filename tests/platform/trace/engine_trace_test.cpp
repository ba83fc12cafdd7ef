/*
 * Runs a small headless engine with a trace session that writes JSON lines to a string stream. The
 * first test compares the whole text, so the order of lines, the frame stamps and the number
 * format all count. The second checks that ending an EngineTrace gives logs, diagnostics and store
 * changes back to whoever had them before. In both, LogCapture and the stream are created before
 * the trace and outlive it.
 */
#include "platform/trace/engine_trace.h"

#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/trace/trace.h"
#include "support/text_lines.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace Engine;

namespace {

using TestSupport::Lines;

TEST(EngineTraceTest, WritesScenesLogDiagnosticsAndStoreChanges) {
  LogCapture capture;  // stands for standard error
  auto store = SaveStore::OpenInMemory();
  std::ostringstream out;
  {
    TraceSession session(out);
    Runtime runtime;
    runtime.Scenes().SetBuildScenes({"Menu", "Level1"});
    for (const char* name : {"Menu", "Level1"}) {
      runtime.Scenes().RegisterSceneFactory(name, [](Scene& scene) { scene.CreateObject("Root"); });
    }
    EngineTrace trace(runtime);
    trace.WatchStore(*store);
    HeadlessDriver driver(runtime);
    runtime.Scenes().LoadScene("Menu");
    // The load takes effect while the frame runs, so its line appears only now. Frames last a
    // sixtieth of a second, which gives the stamps 0.016667, 0.033333 and 0.050000 below.
    driver.RunFrames(1);
    EXPECT_EQ(out.str(), R"({"frame":1,"time":0.016667,"kind":"scene.load","name":"Menu","mode":"single"})"
                         "\n")
        << "each frame's lines are flushed in its trace step";
    // Asked for between frames: scene 0 is still Menu, the log and store lines that follow carry
    // frame 1, and Level1's load appears with frame 2.
    runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
    Log::Info("dealt", runtime.Scenes().GetSceneAt(0).FindObject("Root"));
    Log::Warning("no context");
    Diagnostics::Error("assets/x.json: broken");
    store->SetInt("coins", 5);
    store->DeleteKey("coins");
    store->DeleteKey("coins");
    store->SetInt("wins", 1);
    // coins is gone by now, so wins is the one key left and the trace says 1 was removed.
    store->DeleteAll();
    driver.RunFrames(1);
    // A single-mode load first unloads what is there, here Level1 and then Menu, before Level1 is
    // loaded again.
    runtime.Scenes().LoadScene("Level1");
    driver.RunFrames(1);
  }
  EXPECT_THAT(
      Lines(out.str()),
      ElementsAre(R"({"frame":1,"time":0.016667,"kind":"scene.load","name":"Menu","mode":"single"})",
                  R"({"frame":1,"time":0.016667,"kind":"log","level":"info","text":"dealt","context":"Root"})",
                  R"({"frame":1,"time":0.016667,"kind":"log","level":"warning","text":"no context","context":""})",
                  R"({"frame":1,"time":0.016667,"kind":"diagnostic","level":"error","text":"assets/x.json: broken"})",
                  R"({"frame":1,"time":0.016667,"kind":"store.set","key":"coins","value":5})",
                  R"({"frame":1,"time":0.016667,"kind":"store.delete","key":"coins","removed":true})",
                  R"({"frame":1,"time":0.016667,"kind":"store.delete","key":"coins","removed":false})",
                  R"({"frame":1,"time":0.016667,"kind":"store.set","key":"wins","value":1})",
                  R"({"frame":1,"time":0.016667,"kind":"store.reset","removed":1})",
                  R"({"frame":2,"time":0.033333,"kind":"scene.load","name":"Level1","mode":"additive"})",
                  R"({"frame":3,"time":0.050000,"kind":"scene.unload","name":"Level1"})",
                  R"({"frame":3,"time":0.050000,"kind":"scene.unload","name":"Menu"})",
                  R"({"frame":3,"time":0.050000,"kind":"scene.load","name":"Level1","mode":"single"})"));
  // The diagnostic still reached the earlier sink; the game's log went to the trace only.
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("broken"));
}

TEST(EngineTraceTest, PutsTheEarlierSinksAndObserverBack) {
  LogCapture capture;
  auto store = SaveStore::OpenInMemory();
  int observed = 0;
  store->SetWriteObserver([&observed](const SaveStore::Change&) { ++observed; });
  std::ostringstream out;
  {
    TraceSession session(out);
    Runtime runtime;
    {
      // The inner block ends the trace while session and runtime are still alive, so the calls
      // after it test what ending the trace itself puts back.
      EngineTrace trace(runtime);
      trace.WatchStore(*store);
    }
    Log::Info("after");
    Diagnostics::Warning("after too");
    store->SetInt("k", 1);
  }
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(observed, 1);
}

}  // namespace
