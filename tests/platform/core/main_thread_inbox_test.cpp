/*
 * Checks the queue that hands work from any thread to the main thread. Callbacks are posted with
 * or without a Ref target, and a frame delivers those that were waiting, in posting order, ahead
 * of Start and Update. Work whose target has died is dropped, work posted during delivery waits a
 * frame, and an exception in one callback does not stop the others. The last test posts from
 * several threads while frames keep running.
 */
#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/main_thread_inbox.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

class Inbox : public RuntimeTest {
protected:
  // Initialised after the RuntimeTest base, so the fixture's runtime already exists when Current
  // is called.
  MainThreadInbox& inbox = MainThreadInbox::Current();
};

// Delivered in the frame after the scene step and before Start and Update, in posting order.
TEST_F(Inbox, DeliversInPostingOrderBeforeTheFrameStarts) {
  Recorder& recorder = scene.CreateObject("Table").AddComponent<Recorder>(log);
  recorder.recordUpdates = false;
  recorder.onUpdate = [this](Recorder&) { log.lines.push_back("Update"); };
  inbox.Post([this] { log.lines.push_back("first"); });
  inbox.Post(Ref<Recorder>(recorder), [this] { log.lines.push_back("second"); });
  inbox.Post([this] { log.lines.push_back("third"); });
  // Removes the recorder's Awake and OnEnable lines. The posts have not run yet, as the pending
  // count of 3 confirms.
  log.Clear();
  EXPECT_EQ(inbox.Pending(), 3u);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("first", "second", "third", "Table.Start", "Update"));
  EXPECT_EQ(inbox.Pending(), 0u);
}

TEST_F(Inbox, DropsWorkWhoseTargetHasGone) {
  SceneObject& card = scene.CreateObject("Card");
  SceneObject& table = scene.CreateObject("Table");
  Recorder& recorder = table.AddComponent<Recorder>(log);
  recorder.recordUpdates = false;
  Frames(1);
  log.Clear();
  inbox.Post(Ref<SceneObject>(card), [this] { log.lines.push_back("for the card"); });
  inbox.Post(Ref<Recorder>(recorder), [this] { log.lines.push_back("for the recorder"); });
  inbox.Post(Ref<SceneObject>(table), [this] { log.lines.push_back("for the table"); });
  // An empty Ref counts as a target that has gone, so this is dropped. That differs from the
  // overload without a target, which has nothing to check and runs.
  inbox.Post(Ref<SceneObject>(), [this] { log.lines.push_back("for nothing"); });
  // Gone after posting and before the inbox step: the card, and a component on an object that stays.
  Destroy(card);
  Destroy(recorder);
  // Carries out the destructions now. Left to the end of the frame, they would come after
  // delivery, and both targets would still be alive when their work ran.
  runtime.ProcessDestructions();
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("Table.OnDisable", "Table.OnDestroy", "for the table"));
}

TEST_F(Inbox, WorkPostedDuringDeliveryWaitsForTheNextFrame) {
  inbox.Post([this] {
    log.lines.push_back("first");
    inbox.Post([this] { log.lines.push_back("posted while delivering"); });
    // A nested call must return without running the new post; otherwise its line would already
    // appear after the first frame.
    inbox.Deliver();  // does not deliver it from inside either
  });
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("first"));
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("first", "posted while delivering"));
}

TEST_F(Inbox, FailingWorkIsReportedAndTheRestRuns) {
  LogCapture capture;
  inbox.Post([] { throw std::runtime_error("no response"); });
  inbox.Post([this] { log.lines.push_back("after"); });
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("after"));
  EXPECT_TRUE(capture.Contains("no response"));
}

// Each thread's work arrives whole and in that thread's order, whatever the interleaving.
TEST_F(Inbox, TakesPostsFromSeveralThreads) {
  constexpr int kThreads = 4;
  constexpr int kPosts = 2000;
  // Sized before the threads start and never resized. The workers only post closures, and the
  // closures append during delivery on the main thread, so the vectors need no lock.
  std::vector<std::vector<int>> received(kThreads);
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([this, t, &received] {
      for (int i = 0; i < kPosts; ++i) inbox.Post([t, i, &received] { received[t].push_back(i); });
    });
  }
  // The main thread keeps delivering while the workers post.
  while (inbox.Pending() > 0 || std::any_of(received.begin(), received.end(),
                                            [](const auto& r) { return r.size() < static_cast<std::size_t>(kPosts); })) {
    // Pending can be zero while a worker is still between posts, so the loop also waits until each
    // list holds all 2000 values.
    Frames(1);
  }
  // By now every post has been delivered, so the workers have nothing left to do but return.
  for (std::thread& worker : workers) worker.join();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(received[t].size(), static_cast<std::size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) ASSERT_EQ(received[t][i], i) << "thread " << t;
  }
}

}  // namespace
