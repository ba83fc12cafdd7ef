/*
 * Tests Timer, EveryUpdate and Delay against a running runtime: which frame they fire in, where in
 * the frame, in what order, and when they release what they hold. Inside a frame, component
 * Updates come first, then the reactive tick with due timers before EveryUpdate, then LateUpdate.
 * FrameAction lets a test act in a chosen Update or LateUpdate, and so just before or just after
 * that tick. Due times are measured in game time, so the time scale changes the frame in which a
 * timer fires.
 */
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/rx/scheduler.h"
#include "platform/rx/sources.h"
#include "platform/rx/subject.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using namespace Engine::Rx;
using TestSupport::RuntimeTest;

namespace {

// Runs a test's action in Update or LateUpdate of one frame.
class FrameAction final : public Component {
public:
  std::int64_t frame = 0;
  // Either one may stay empty; the frame methods check before calling.
  std::function<void()> inUpdate, inLateUpdate;
  void Update() override {
    if (Time::FrameCount() == frame && inUpdate) inUpdate();
  }
  void LateUpdate() override {
    if (Time::FrameCount() == frame && inLateUpdate) inLateUpdate();
  }
};

class Timers : public RuntimeTest {
protected:
  // Subscribes a timer that writes the frame it fires in.
  Disposable StartTimer(double seconds, std::vector<std::int64_t>& firedIn) {
    // Keeps a reference to `firedIn`, so the vector must outlive the timer.
    return Timer(seconds).Subscribe([&firedIn](const Unit&) { firedIn.push_back(Time::FrameCount()); });
  }
  FrameAction& Action() { return scene.CreateObject("Action").AddComponent<FrameAction>(); }
};

enum class Moment { BeforeFirstFrame, BetweenFrames, InUpdate, InLateUpdate, InsideATimer };

const char* MomentName(Moment moment) {
  switch (moment) {
    case Moment::BeforeFirstFrame:
      return "BeforeFirstFrame";
    case Moment::BetweenFrames:
      return "BetweenFrames";
    case Moment::InUpdate:
      return "InUpdate";
    case Moment::InLateUpdate:
      return "InLateUpdate";
    case Moment::InsideATimer:
      return "InsideATimer";
  }
  // Reached only for a value outside the enumeration, since each enumerator returns above.
  return "?";
}

struct DueZeroCase {
  Moment moment;
  std::int64_t firesIn;
  friend void PrintTo(const DueZeroCase& c, std::ostream* os) {
    *os << "scheduled " << MomentName(c.moment) << ", fires in frame " << c.firesIn;
  }
};

class DueZero : public Timers, public ::testing::WithParamInterface<DueZeroCase> {};

TEST_P(DueZero, FiresOnTheNextFrameAndNotBefore) {
  const DueZeroCase& c = GetParam();
  std::vector<std::int64_t> firedIn;
  std::vector<Disposable> handles;
  auto start = [&] { handles.push_back(StartTimer(0.0, firedIn)); };
  FrameAction& action = Action();
  // The cases other than BeforeFirstFrame do their scheduling around frame 3, so an expected 4
  // means the very next frame.
  action.frame = 3;
  switch (c.moment) {
    case Moment::BeforeFirstFrame:
      start();
      break;
    case Moment::BetweenFrames:
      Frames(3);
      // Frame 3 is over, so the timer goes to the tick of frame 4.
      start();
      break;
    case Moment::InUpdate:
      // Before this frame's reactive tick, which must not take it.
      action.inUpdate = start;
      break;
    case Moment::InLateUpdate:
      action.inLateUpdate = start;
      break;
    case Moment::InsideATimer:
      // The outer timer is scheduled in frame 3 and fires in frame 4. The measured one starts
      // inside that tick, which must not take it as well, so it fires in frame 5.
      action.inUpdate = [&] { handles.push_back(Timer(0.0).Subscribe([&](const Unit&) { start(); })); };
      break;
  }
  // Brings each case to frame 10, whether or not frames have already run: 7 more for
  // BetweenFrames, 10 for the others.
  Frames(10 - static_cast<int>(Time::FrameCount()));
  EXPECT_THAT(firedIn, ElementsAre(c.firesIn));
}

INSTANTIATE_TEST_SUITE_P(Timers, DueZero,
                         ::testing::Values(DueZeroCase{Moment::BeforeFirstFrame, 1},
                                           DueZeroCase{Moment::BetweenFrames, 4}, DueZeroCase{Moment::InUpdate, 4},
                                           DueZeroCase{Moment::InLateUpdate, 4}, DueZeroCase{Moment::InsideATimer, 5}));

TEST_F(Timers, FireInTheReactiveTickAfterUpdateAndBeforeLateUpdate) {
  std::vector<std::string> order;
  FrameAction& action = Action();
  action.frame = 2;
  action.inUpdate = [&] { order.push_back("Update"); };
  action.inLateUpdate = [&] { order.push_back("LateUpdate"); };
  Frames(1);
  // Scheduled after frame 1, so it is due in frame 2, the same frame the action writes in. The
  // completion follows the value within the same tick.
  Disposable handle = Timer(0.0).Subscribe([&](const Unit&) { order.push_back("timer"); }, nullptr,
                                           [&] { order.push_back("completed"); });
  Frames(2);
  EXPECT_THAT(order, ElementsAre("Update", "timer", "completed", "LateUpdate"));
  EXPECT_TRUE(handle.IsDisposed());
}

TEST_F(Timers, DueTogetherFireByDueTimeThenInSchedulingOrder) {
  std::vector<std::string> order;
  std::vector<Disposable> handles;
  auto start = [&](double seconds, const std::string& name) {
    handles.push_back(Timer(seconds).Subscribe([&order, name](const Unit&) { order.push_back(name); }));
  };
  // Late and early timers are scheduled alternately, so neither plain scheduling order nor an
  // unstable sort by due time would give the expected list.
  for (int i = 0; i < 6; ++i) {
    start(0.05, "late" + std::to_string(i));
    start(0.02, "early" + std::to_string(i));
  }
  start(0.0, "now");
  // A frame of a tenth of a second makes them all due in one tick.
  runtime.Frame(0.1);
  EXPECT_THAT(order, ElementsAre("now", "early0", "early1", "early2", "early3", "early4", "early5", "late0", "late1",
                                 "late2", "late3", "late4", "late5"));
}

TEST_F(Timers, ManyTimersFireInDueOrderAfterMostAreDisposed) {
  // Enough disposals to sweep the heap; the rest must still come out in order and on time.
  std::vector<std::int64_t> order;
  std::vector<Disposable> handles;
  for (int i = 0; i < 300; ++i) {
    // 37 and 300 share no factor, so this yields each number from 1 to 300 exactly once, in
    // scattered order: 1, 38, 75 and so on.
    const int frames = (i * 37) % 300 + 1;
    handles.push_back(Timer(frames / 60.0).Subscribe([&order, frames](const Unit&) {
      EXPECT_EQ(Time::FrameCount(), frames);
      order.push_back(frames);
    }));
  }
  for (int i = 0; i < 300; ++i) {
    // Keeps each third timer, which leaves those due in frames 1, 4, 7 up to 298.
    if (i % 3 != 0) handles[i].Dispose();
  }
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 100u);
  Frames(150);
  // Frames 1, 4 up to 148 have fired, which is 50 of the 100; the disposed timers must not be
  // counted as pending.
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 50u);
  Frames(150);
  ASSERT_EQ(order.size(), 100u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

struct ScaleCase {
  float timeScale;
  double seconds;
  std::int64_t firesIn;  // -1: not within 300 frames
  friend void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << "scale " << c.timeScale << ", " << c.seconds << " s, fires in frame " << c.firesIn;
  }
};

// A timer, or a value pushed before the first frame and delayed, at 1/60 s real frames.
enum class Delivery { Timer, Delay };
// Gives readable names in the test output in place of raw enum values.
void PrintTo(Delivery delivery, std::ostream* os) { *os << (delivery == Delivery::Timer ? "Timer" : "Delay"); }

class UnderTimeScale : public Timers, public ::testing::WithParamInterface<std::tuple<Delivery, ScaleCase>> {};

// At scale 0.3 a frame adds 0.3 / 60 = 0.005 s of game time, so 0.5 s takes 100 frames. At scale
// 1, 0.02 s lies between frame 1 (0.0167 s) and frame 2 (0.0333 s), so it fires in frame 2. A
// negative time behaves like zero.
TEST_P(UnderTimeScale, FireInTheFirstFrameThatReachesTheDueGameTime) {
  const auto& [delivery, c] = GetParam();
  // Set before anything is scheduled, so the whole wait runs at this scale.
  Time::SetTimeScale(c.timeScale);
  std::vector<std::int64_t> firedIn;
  Subject<int> source;
  Disposable handle;
  if (delivery == Delivery::Timer) {
    handle = StartTimer(c.seconds, firedIn);
  } else {
    handle =
        source.AsObservable().Delay(c.seconds).Subscribe([&](const int&) { firedIn.push_back(Time::FrameCount()); });
    // Pushed before the first frame, the same moment at which the other branch starts its timer,
    // so one expected frame serves both kinds of delivery.
    source.OnNext(1);
  }
  Frames(300);
  if (c.firesIn < 0) {
    EXPECT_THAT(firedIn, IsEmpty());
  } else {
    EXPECT_THAT(firedIn, ElementsAre(c.firesIn));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Timers, UnderTimeScale,
    ::testing::Combine(::testing::Values(Delivery::Timer, Delivery::Delay),
                       ::testing::Values(ScaleCase{1.0f, 0.0, 1}, ScaleCase{1.0f, 1.0 / 60.0, 1},
                                         ScaleCase{1.0f, 0.02, 2}, ScaleCase{1.0f, 0.5, 30}, ScaleCase{1.0f, 1.0, 60},
                                         ScaleCase{0.5f, 1.0, 120}, ScaleCase{2.0f, 1.0, 30},
                                         // Slow motion: the camera's 0.5 s shot.
                                         ScaleCase{0.3f, 0.5, 100}, ScaleCase{0.3f, 0.1, 20},
                                         // Paused: due 0 still means the next frame.
                                         ScaleCase{0.0f, 0.0, 1}, ScaleCase{0.0f, 0.5, -1}, ScaleCase{1.0f, -1.0, 1})));

TEST_F(Timers, ScaleChangedWhileWaitingStretchesTheRest) {
  std::vector<std::int64_t> firedIn;
  Disposable handle = StartTimer(1.0, firedIn);
  Frames(30);
  // Half of the second has passed after 30 frames. The other half now advances 1/120 s per frame
  // and takes 60 more, giving frame 90. The due time stays fixed in game time; it is not converted
  // to frames when scheduling.
  Time::SetTimeScale(0.5f);
  Frames(100);
  EXPECT_THAT(firedIn, ElementsAre(90));
}

enum class DisposedWhen { AtOnce, InUpdateOfItsFrame, ByAnEarlierTimerOfItsTick };
void PrintTo(DisposedWhen when, std::ostream* os) {
  // Indexed by the enumerator's value, so the names must stay in the order of DisposedWhen.
  const char* names[] = {"AtOnce", "InUpdateOfItsFrame", "ByAnEarlierTimerOfItsTick"};
  *os << names[static_cast<int>(when)];
}

class DisposedTimer : public Timers, public ::testing::WithParamInterface<DisposedWhen> {};

// An observer that only the timer holds, so its release shows when the scheduler lets go of it.
struct FlagObserver final : IObserver<Unit> {
  // Holds `fired` by reference, so the flag must outlive the observer; the token is there only to
  // show when the observer is released.
  FlagObserver(bool& flag, std::shared_ptr<int> held) : fired(flag), token(std::move(held)) {}
  void OnNext(const Unit&) override { fired = true; }
  void OnError(std::exception_ptr) override {}
  void OnCompleted() override {}
  bool& fired;
  std::shared_ptr<int> token;
};

TEST_P(DisposedTimer, NeverFires) {
  auto token = std::make_shared<int>();
  std::weak_ptr<int> captured = token;
  bool fired = false;
  Disposable handle = Timer(0.05).Subscribe(std::make_shared<FlagObserver>(fired, token));
  // From here on the observer has the only strong reference, so the weak pointer tells exactly
  // when it is let go.
  token.reset();
  std::vector<Disposable> others;
  FrameAction& action = Action();
  action.frame = 3;  // the timer is due in frame 3
  switch (GetParam()) {
    case DisposedWhen::AtOnce:
      handle.Dispose();
      break;
    case DisposedWhen::InUpdateOfItsFrame:
      // Runs in frame 3 before the reactive tick, the last moment outside the tick at which the
      // timer can still be stopped.
      action.inUpdate = [&] { handle.Dispose(); };
      break;
    case DisposedWhen::ByAnEarlierTimerOfItsTick:
      // 0.04 s is not reached in frame 2 (0.0333 s), so both timers fall due in frame 3. This one
      // has the earlier due time, runs first and must stop the other although it is already due in
      // the same tick.
      others.push_back(Timer(0.04).Subscribe([&](const Unit&) { handle.Dispose(); }));
      break;
  }
  Frames(10);
  EXPECT_FALSE(fired);
  EXPECT_TRUE(handle.IsDisposed());
  // What the timer held goes at the disposal, not at its due time.
  EXPECT_TRUE(captured.expired());
}

INSTANTIATE_TEST_SUITE_P(Timers, DisposedTimer,
                         ::testing::Values(DisposedWhen::AtOnce, DisposedWhen::InUpdateOfItsFrame,
                                           DisposedWhen::ByAnEarlierTimerOfItsTick));

TEST_F(Timers, AFailingTimerIsReportedAndTheOthersStillFire) {
  LogCapture capture;
  std::vector<std::string> order;
  // Due together with `b` but scheduled first, so `b` fires only if the exception is caught per
  // timer.
  Disposable a = Timer(0.0).Subscribe([](const Unit&) { throw std::runtime_error("response failed"); });
  Disposable b = Timer(0.0).Subscribe([&](const Unit&) { order.push_back("b"); });
  // Throws in both frames and stays subscribed after the first failure. With the one failed timer
  // that makes three log lines.
  Disposable ticks = EveryUpdate().Subscribe([&](const std::int64_t&) { throw std::runtime_error("tick failed"); });
  EXPECT_NO_THROW(Frames(2));
  EXPECT_THAT(order, ElementsAre("b"));
  EXPECT_TRUE(capture.Contains("response failed"));
  EXPECT_TRUE(capture.Contains("tick failed"));
  EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST_F(Timers, EveryUpdateGivesTheFrameCountOncePerFrameAfterTheTimers) {
  std::vector<std::string> seen;
  Frames(2);
  Disposable ticks = EveryUpdate().Subscribe([&](const std::int64_t& frame) { seen.push_back(std::to_string(frame)); });
  // Subscribed after `ticks` but still logged first in frame 3, because timers run ahead of
  // EveryUpdate in the tick.
  Disposable timer = Timer(0.0).Subscribe([&](const Unit&) { seen.push_back("timer"); });
  Frames(3);
  ticks.Dispose();
  Frames(2);
  EXPECT_THAT(seen, ElementsAre("timer", "3", "4", "5"));
}

TEST_F(Timers, EveryUpdateSubscribedInUpdateStartsWithThatFrame) {
  std::vector<std::int64_t> seen;
  Disposable ticks;
  FrameAction& action = Action();
  action.frame = 2;
  // Frame 2's tick is still to come when Update runs, so the subscription hears frame 2 itself,
  // whereas a zero timer started at the same point waits for frame 3.
  action.inUpdate = [&] { ticks = EveryUpdate().Subscribe([&](const std::int64_t& frame) { seen.push_back(frame); }); };
  Frames(3);
  EXPECT_THAT(seen, ElementsAre(2, 3));
}

TEST(TimerTeardown, RuntimeGoesCleanlyWithPendingWork) {
  // `unkept` is held only by work nobody has a handle to; `kept` also by handles the test keeps.
  auto unkept = std::make_shared<int>();
  auto kept = std::make_shared<int>();
  std::weak_ptr<int> unkeptWatch = unkept, keptWatch = kept;
  bool fired = false;
  Disposable timer, ticks, delayed;
  {
    Runtime runtime;
    HeadlessDriver driver(runtime);
    driver.RunFrames(1);
    // Ten seconds cannot pass here, so this timer, like the delayed value below, is still pending
    // when the runtime is destroyed.
    timer = Timer(10.0).Subscribe([&fired, kept](const Unit&) { fired = true; });
    ticks = EveryUpdate().Subscribe([kept](const std::int64_t&) {});
    Subject<int> source;
    delayed = source.AsObservable().Delay(10.0).Subscribe([kept](const int&) {});
    source.OnNext(1);
    // The handle is thrown away and no further frame runs, so only the scheduler keeps this timer
    // and its capture alive.
    Timer(0.0).Subscribe([&fired, unkept](const Unit&) { fired = true; });
    EveryUpdate().Where([unkept](std::int64_t) { return true; }).Subscribe([](const std::int64_t&) {});
    // Without these resets the test's own references would keep both weak pointers from expiring.
    unkept.reset();
    kept.reset();
  }
  // Destroying the runtime must free work that nobody has a handle to.
  EXPECT_TRUE(unkeptWatch.expired());
  // These handles outlive their scheduler: disposing them must still work and must release any
  // captures they keep.
  timer.Dispose();
  ticks.Dispose();
  delayed.Dispose();
  EXPECT_TRUE(keptWatch.expired());
  // A new runtime has a scheduler of its own; nothing of the old one fires there.
  Runtime next;
  HeadlessDriver driver(next);
  driver.RunFrames(5);
  EXPECT_FALSE(fired);
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

}  // namespace
