/*
 * Checks how queued finger events travel from the queue to their listeners. Events wait until the
 * frame's input phase, which runs the feeds first, then delivers the queue in order, and component
 * updates follow. A listener component writes what it hears into a shared log, so the order of the
 * log's lines is what most tests compare. The rest cover delivery from inside handlers, tracing
 * and the lifetime of the input object.
 */
#include "platform/input/input.h"

#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/trace/trace.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::CallLog;
using TestSupport::RuntimeTest;

namespace {

// Coordinates are cut to whole numbers to keep the expected lines short, so 540.5 would read as
// 540.
std::string Describe(const char* what, const FingerEvent& e) {
  return std::string(what) + " " + std::to_string(e.finger) + " at " + std::to_string(static_cast<int>(e.position.x)) +
         "," + std::to_string(static_cast<int>(e.position.y));
}

// Listens to every finger while enabled in a scene, as game components do, and notes its updates.
class FingerListener final : public Component {
public:
  explicit FingerListener(CallLog& log) : _log(log) {}
  void Awake() override {
    Input& input = Input::Current();
    // The handlers capture this component, so the subscriptions are tied to its object and end
    // with it; otherwise a later event would call into a destroyed listener.
    input.fingerDown.Subscribe([this](const FingerEvent& e) { _log.lines.push_back(Describe("down", e)); })
        .AddTo(GetSceneObject());
    input.fingerUp.Subscribe([this](const FingerEvent& e) { _log.lines.push_back(Describe("up", e)); })
        .AddTo(GetSceneObject());
  }
  void Update() override { _log.lines.push_back("update"); }

private:
  CallLog& _log;
};

class InputTest : public RuntimeTest {
protected:
  InputTest() : listener(scene.CreateObject("Listener").AddComponent<FingerListener>(log)) {
    // One frame passes and its lines are cleared, so the log starts empty with the listener
    // already running. Frames in the tests therefore count from 2.
    Frames(1);
    log.Clear();
  }
  Input& input = Input::Current();
  FingerListener& listener;
};

TEST_F(InputTest, QueuedFingersArriveInOrderInTheNextInputPhase) {
  input.QueueFingerDown({10.0f, 20.0f});
  input.QueueFingerDown({300.0f, 400.0f}, 1);
  input.QueueFingerUp({12.0f, 22.0f});
  EXPECT_TRUE(log.lines.empty()) << "nothing is delivered outside the input phase";
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("down 0 at 10,20", "down 1 at 300,400", "up 0 at 12,22", "update"));
}

TEST_F(InputTest, ATapIsADownAndAnUpAtOnePlaceInOneFrame) {
  input.QueueTap({540.0f, 960.0f}, 2);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("down 2 at 540,960", "up 2 at 540,960", "update"));
}

TEST_F(InputTest, KeepsTheFingersThatAreDown) {
  std::vector<bool> downWhileHandling;
  // Handlers look up the finger's state while the event is being delivered: it already counts as
  // down inside its down and no longer inside its up.
  input.fingerDown.Subscribe([&](const FingerEvent& e) { downWhileHandling.push_back(input.IsDown(e.finger)); });
  input.fingerUp.Subscribe([&](const FingerEvent& e) { downWhileHandling.push_back(input.IsDown(e.finger)); });
  input.QueueFingerDown({1.0f, 1.0f}, 0);
  input.QueueFingerDown({2.0f, 2.0f}, 3);
  Frames(1);
  ASSERT_EQ(input.FingersDown().size(), 2u);
  // The remaining fingers stay in the order they went down, each with its own last position;
  // finger 0's release at (5, 5) leaves finger 3 at (2, 2).
  EXPECT_EQ(input.FingersDown()[1].finger, 3);
  input.QueueFingerUp({5.0f, 5.0f}, 0);
  Frames(1);
  ASSERT_EQ(input.FingersDown().size(), 1u);
  EXPECT_EQ(input.FingersDown()[0].finger, 3);
  EXPECT_EQ(input.FingersDown()[0].position, Vector2(2.0f, 2.0f));
  EXPECT_FALSE(input.IsDown(0));
  EXPECT_THAT(downWhileHandling, ElementsAre(true, true, false));
}

TEST_F(InputTest, FeedsRunFirstAndMayDeliverPartWayThrough) {
  Disposable feed = input.AddFeed([this] {
    log.lines.push_back("feed");
    input.QueueFingerDown({1.0f, 2.0f});
    // Delivers the down at once, so its line falls between the feed's own two. The up queued
    // afterwards goes out with the rest of the phase, in the same frame.
    input.DeliverQueued();
    log.lines.push_back("between");
    input.QueueFingerUp({1.0f, 2.0f});
  });
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("feed", "down 0 at 1,2", "between", "up 0 at 1,2", "update"));
  feed.Dispose();
  log.Clear();
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("update"));
}

TEST_F(InputTest, FingersQueuedByAHandlerWaitForTheNextFrame) {
  input.fingerDown.Subscribe([this](const FingerEvent& e) {
    // The check on finger 0 matters: without it, finger 1's own down would queue another, frame
    // after frame.
    if (e.finger == 0) input.QueueFingerDown({7.0f, 7.0f}, 1);
  });
  input.QueueFingerDown({0.0f, 0.0f});
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("down 0 at 0,0", "update"));
  log.Clear();
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("down 1 at 7,7", "update"));
}

TEST_F(InputTest, AHandlerMayDeliverWhatItQueuedAtOnce) {
  input.fingerDown.Subscribe([this](const FingerEvent& e) {
    if (e.finger != 0) return;
    input.QueueFingerUp({0.0f, 0.0f});
    // The nested call delivers just the up queued here. Finger 1's down, already part of the
    // frame's delivery, must wait for this handler to return, or it would be logged before the up.
    input.DeliverQueued();
  });
  input.QueueFingerDown({0.0f, 0.0f});
  input.QueueFingerDown({5.0f, 5.0f}, 1);
  Frames(1);
  // The handler's up comes inside its down; the rest of the frame's queue follows.
  EXPECT_THAT(log.lines, ElementsAre("down 0 at 0,0", "up 0 at 0,0", "down 1 at 5,5", "update"));
  log.Clear();
  Frames(1);
  // Nothing is left over: events delivered by the nested call do not come again.
  EXPECT_THAT(log.lines, ElementsAre("update"));
}

TEST_F(InputTest, ADestroyedListenerHearsNothingMore) {
  // The frame that follows lets the destruction finish. After it even the update line is gone, so
  // the log stays empty.
  Destroy(listener.GetSceneObject());
  Frames(1);
  log.Clear();
  input.QueueTap({1.0f, 1.0f});
  Frames(1);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(InputTest, DeliveriesAreTraced) {
  std::ostringstream out;
  {
    TraceSession session(out);
    input.QueueTap({540.5f, 0.25f}, 1);
    Frames(1);
  }
  // The fixture already ran frame 1, so this is frame 2 at 2/60 = 0.033333 seconds. Positions keep
  // their fractions here.
  EXPECT_EQ(out.str(),
            "{\"frame\":2,\"time\":0.033333,\"kind\":\"input\",\"event\":\"fingerDown\",\"finger\":1,"
            "\"position\":[540.5,0.25]}\n"
            "{\"frame\":2,\"time\":0.033333,\"kind\":\"input\",\"event\":\"fingerUp\",\"finger\":1,"
            "\"position\":[540.5,0.25]}\n");
}

TEST(InputLifetime, EachRuntimeHasItsOwn) {
  {
    Runtime runtime;
    // Find only looks, while Current creates the input on first use and then returns the same one.
    EXPECT_EQ(Input::Find(), nullptr);
    Input& first = Input::Current();
    EXPECT_EQ(&Input::Current(), &first);
    first.QueueFingerDown({1.0f, 1.0f});
    runtime.Frame(1.0 / 60.0);
    EXPECT_TRUE(first.IsDown(0));
  }
  EXPECT_EQ(Input::Find(), nullptr);
  Runtime runtime;
  // The first runtime ended with finger 0 still down; none of that may carry over into the next.
  EXPECT_TRUE(Input::Current().FingersDown().empty());
}

}  // namespace
