/*
 * These tests pin down how things end in the engine: objects and components passed to Destroy, the
 * Ref handles that watch them, Disposable handles and Event subscriptions. The DestroyAndRef tests
 * ask for a destruction, let Frames run the runtime so that it takes effect, then check the refs
 * and the lines that Recorder components wrote to the shared log. The Disposables and Events tests
 * need no frame, since their effects show as soon as the call returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using TestSupport::Recorder;
using TestSupport::RuntimeTest;

namespace {

class DestroyAndRef : public RuntimeTest {};

TEST_F(DestroyAndRef, RefStaysValidUntilTheEndOfTheFrameThenReadsEmpty) {
  SceneObject& object = scene.CreateObject("Target");
  auto& recorder = object.AddComponent<Recorder>(log);
  Ref<SceneObject> objectRef(object);
  Ref<Recorder> componentRef(recorder);
  Ref<Transform> transformRef(object.GetTransform());
  bool seenDuringFrame = false;
  recorder.onUpdate = [&](Recorder&) {
    // The request is made in the middle of a frame, so the refs are read inside the callback and
    // the result is kept in a flag for the checks after the frame.
    Destroy(object);
    seenDuringFrame = objectRef.IsAlive() && componentRef.Get() == &recorder;
  };
  Frames(1);
  EXPECT_TRUE(seenDuringFrame);
  EXPECT_FALSE(objectRef);
  EXPECT_EQ(componentRef.Get(), nullptr);
  EXPECT_EQ(transformRef.Get(), nullptr);
  EXPECT_TRUE(componentRef == nullptr);
}

// Eight new objects give the freed slot a good chance of being taken again, and the old ref must
// stay empty even then.
TEST_F(DestroyAndRef, ReusedSlotDoesNotRevive) {
  Ref<SceneObject> stale(scene.CreateObject("First"));
  Destroy(*stale);
  Frames(1);
  // New objects may land in the same slot; the old reference must not see them.
  for (int i = 0; i < 8; ++i) scene.CreateObject("New");
  EXPECT_FALSE(stale);
}

TEST_F(DestroyAndRef, DelayedDestroyRunsOnGameTime) {
  struct Case {
    float timeScale;
    double delay;
    int framesBefore;  // frames at 1/60 s that must pass with the object alive
  };
  // At scale 1 a delay of 0.5 s is 30 frames of 1/60 s, so the target lives after 29 and is gone
  // after 31. At scale 0.5 a frame adds only 1/120 s of game time, which doubles that to 60
  // frames. With no delay the target still outlives the call itself.
  const Case cases[] = {{1.0f, 0.5, 29}, {0.5f, 0.5, 59}, {1.0f, 0.0, 0}};
  for (const Case& c : cases) {
    Time::SetTimeScale(c.timeScale);
    Ref<SceneObject> target(scene.CreateObject("Delayed"));
    Destroy(*target, c.delay);
    Frames(c.framesBefore);
    EXPECT_TRUE(target) << "scale " << c.timeScale << " delay " << c.delay;
    // Two frames step past the due time, so rounding in the summed frame times cannot decide the
    // result.
    Frames(2);
    EXPECT_FALSE(target) << "scale " << c.timeScale << " delay " << c.delay;
  }
}

TEST_F(DestroyAndRef, LifetimeBoundHandlesAreDisposedBeforeOnDisable) {
  SceneObject& object = scene.CreateObject("Owner");
  SceneObject& child = object.CreateChild("Child");
  auto& recorder = object.AddComponent<Recorder>(log);
  // Without the update lines, the log after Clear holds only what the teardown writes.
  recorder.recordUpdates = false;
  object.BindToLifetime(Disposable::FromAction([this] { log.lines.push_back("owner handle disposed"); }));
  child.BindToLifetime(Disposable::FromAction([this] { log.lines.push_back("child handle disposed"); }));
  Frames(1);
  log.Clear();
  Destroy(object);
  Frames(1);
  EXPECT_THAT(log.lines, ElementsAre("owner handle disposed", "child handle disposed", "Owner.OnDisable",
                                     "Owner.OnDestroy"));
}

// One frame has to cover both objects: if the nested request waited for the next frame, secondRef
// would still be alive and the two Second lines would be missing.
TEST_F(DestroyAndRef, DestroyRequestedInOnDestroyRunsInTheSameStep) {
  SceneObject& first = scene.CreateObject("First");
  SceneObject& second = scene.CreateObject("Second");
  Ref<SceneObject> secondRef(second);
  auto& recorder = first.AddComponent<Recorder>(log);
  second.AddComponent<Recorder>(log).recordUpdates = false;
  recorder.recordUpdates = false;
  recorder.onDestroy = [&second](Recorder&) { Destroy(second); };
  Frames(1);
  log.Clear();
  Destroy(first);
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_THAT(log.lines, ElementsAre("First.OnDisable", "First.OnDestroy", "Second.OnDisable", "Second.OnDestroy"));
}

TEST_F(DestroyAndRef, DataAssetsAndTransformsRefuseDestruction) {
  struct Settings final : Object {
    Settings() : Object("Settings") {}
  } settings;
  SceneObject& object = scene.CreateObject("Obj");
  LogCapture capture;
  Destroy(settings);
  Destroy(object.GetTransform());
  // The same transform is passed again as a plain Component, so the refusal cannot depend on the
  // static type at the call. Each of the three refused calls logs one line, and the object itself
  // survives.
  Component& asComponent = object.GetTransform();
  Destroy(asComponent);
  Frames(1);
  EXPECT_EQ(capture.Lines().size(), 3u);
  EXPECT_TRUE(Ref<SceneObject>(object));
}

TEST(Disposables, CompositeDisposesItemsAndAnythingAddedAfterwards) {
  std::vector<std::string> order;
  CompositeDisposable composite;
  composite.Add(Disposable::FromAction([&] { order.push_back("a"); }));
  composite.Add(Disposable::FromAction([&] { order.push_back("b"); }));
  composite.Dispose();
  // The second Dispose must not run "a" and "b" again, while a handle added to a composite that is
  // already disposed is disposed at once.
  composite.Dispose();
  composite.Add(Disposable::FromAction([&] { order.push_back("late"); }));
  EXPECT_THAT(order, ElementsAre("a", "b", "late"));
  EXPECT_TRUE(composite.IsDisposed());
}

TEST(Disposables, CompositeDropsHandlesThatEndedOnTheirOwn) {
  CompositeDisposable composite;
  for (int i = 0; i < 1000; ++i) {
    Disposable timer = Disposable::FromAction([] {});
    composite.Add(timer);
    timer.Dispose();  // a timer that fired and ended
  }
  // All 1000 handles ended after they were added, so a composite that kept them would count 1000.
  // The loose bound leaves it free to drop them in batches.
  EXPECT_LT(composite.Count(), 100u);
  int live = 0;
  composite.Add(Disposable::FromAction([&] { ++live; }));
  composite.Dispose();
  EXPECT_EQ(live, 1);
}

// Copies refer to one shared state: disposing either runs the action once and marks both as
// disposed. A default-made Disposable has nothing to end and reads as disposed from the start.
TEST(Disposables, CopiesShareOneDisposal) {
  int count = 0;
  Disposable handle = Disposable::FromAction([&] { ++count; });
  Disposable copy = handle;
  copy.Dispose();
  handle.Dispose();
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(handle.IsDisposed());
  EXPECT_TRUE(Disposable().IsDisposed());
}

TEST(Events, UnsubscribingDuringInvokeTakesEffectAndLateSubscribersWait) {
  Event<int> event;
  std::vector<std::string> calls;
  // Declared ahead of first because that handler captures it by reference, and assigned before the
  // first Invoke.
  Disposable second;
  Disposable first = event.Subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    second.Dispose();
    // The returned handle is thrown away, yet "late 2" still arrives: letting go of a handle does
    // not unsubscribe. The new handler misses the value 1 because it joined while that call was
    // running.
    event.Subscribe([&](int w) { calls.push_back("late " + std::to_string(w)); });
  });
  second = event.Subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  event.Invoke(1);
  first.Dispose();
  event.Invoke(2);
  EXPECT_THAT(calls, ElementsAre("first 1", "late 2"));
}

// Entries of handlers that went are used again: a handle still held must not reach whoever
// subscribed after it, and what a gone handler captured is let go when the list is tidied.
TEST(Events, HandlersThatWentLeaveNothingBehindForLaterOnes) {
  Event<int> event;
  std::vector<std::string> calls;
  auto captured = std::make_shared<int>(0);
  Disposable kept = event.Subscribe([&calls, captured](int v) { calls.push_back("kept " + std::to_string(v)); });
  Disposable dropped = event.Subscribe([&calls](int v) { calls.push_back("dropped " + std::to_string(v)); });
  kept.Dispose();
  dropped.Dispose();
  // One entry now has no handle left pointing at it, while kept still holds on to the other, so
  // both situations are covered when entries are reused.
  dropped = Disposable();
  event.Invoke(1);
  EXPECT_EQ(captured.use_count(), 1) << "the gone handler's captures are let go";

  Disposable later = event.Subscribe([&calls](int v) { calls.push_back("later " + std::to_string(v)); });
  Disposable last = event.Subscribe([&calls](int v) { calls.push_back("last " + std::to_string(v)); });
  // This handle was disposed before later and last subscribed, so disposing it again must leave
  // both of them in place.
  kept.Dispose();
  EXPECT_TRUE(kept.IsDisposed());
  EXPECT_FALSE(later.IsDisposed());
  EXPECT_FALSE(last.IsDisposed());
  event.Invoke(2);
  EXPECT_EQ(event.Count(), 2u);

  event.Clear();
  Disposable afterClear = event.Subscribe([&calls](int v) { calls.push_back("after clear " + std::to_string(v)); });
  event.Invoke(3);
  // Disposing a handle from before Clear must not end the subscription made after it.
  later.Dispose();
  EXPECT_THAT(calls, ElementsAre("later 2", "last 2", "after clear 3"));
  EXPECT_FALSE(afterClear.IsDisposed());
}

TEST(Events, AHandleOutlivesItsEvent) {
  Disposable handle;
  auto captured = std::make_shared<int>(0);
  {
    Event<> event;
    handle = event.Subscribe([captured] {});
  }
  EXPECT_EQ(captured.use_count(), 1) << "the handler goes with its event";
  EXPECT_FALSE(handle.IsDisposed());
  // The event is already destroyed here, so Dispose has to work without reaching into it.
  handle.Dispose();
  EXPECT_TRUE(handle.IsDisposed());
}

}  // namespace
