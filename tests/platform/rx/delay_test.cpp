/*
 * Checks the Delay operator frame by frame: how values and the completion are held back, how an
 * error overtakes them, and what happens to waiting values when the handle is disposed or the
 * source goes away. Watch turns what a stream delivers into text stamped with the current frame,
 * Frames moves time on, and each test compares the collected text.
 */
#include <cstdint>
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

class Delay : public RuntimeTest {
protected:
  // Writes "value@frame", "error@frame" and "completed@frame".
  template <class T>
  Disposable Watch(const Observable<T>& stream) {
    auto at = [] { return "@" + std::to_string(Time::FrameCount()); };
    return stream.Subscribe([this, at](const T& value) { seen.push_back(std::to_string(value) + at()); },
                            [this, at](const std::exception_ptr&) { seen.push_back("error" + at()); },
                            [this, at] { seen.push_back("completed" + at()); });
  }

  std::vector<std::string> seen;
};

TEST_F(Delay, EachValueComesItsDelayLaterInOrderThenTheCompletion) {
  Subject<int> source;
  // A tenth of a second is six frames.
  Disposable handle = Watch(source.AsObservable().Delay(0.1));
  Frames(1);
  source.OnNext(1);
  source.OnNext(2);
  source.OnNext(3);
  Frames(2);
  // Pushed in frame 3, so this value and the completion behind it arrive in frame 3 + 6 = 9.
  source.OnNext(4);
  source.OnCompleted();
  Frames(20);
  EXPECT_THAT(seen, ElementsAre("1@7", "2@7", "3@7", "4@9", "completed@9"));
}

TEST_F(Delay, ZeroFromInsideTheTickMeansTheNextFrame) {
  // The 1 pushed in frame 1 arrives in frame 2, and so on. Take(3) ends the chain in frame 4, so
  // no timer may stay pending afterwards.
  Disposable handle = Watch(EveryUpdate().Delay(0.0).Take(3));
  Frames(6);
  EXPECT_THAT(seen, ElementsAre("1@2", "2@3", "3@4", "completed@4"));
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

TEST_F(Delay, DisposingDropsTheWaitingValues) {
  Subject<int> source;
  Disposable handle = Watch(source.AsObservable().Delay(0.1));
  source.OnNext(1);
  source.OnNext(2);
  source.OnCompleted();
  Frames(3);
  handle.Dispose();
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
  Frames(10);
  EXPECT_THAT(seen, IsEmpty());
}

TEST_F(Delay, ErrorsAreNotDelayedAndDropTheWaitingValues) {
  Subject<int> source;
  Disposable handle = Watch(source.AsObservable().Delay(0.1));
  source.OnNext(1);
  Frames(2);
  // The value was due in frame 6; the error passes at once in frame 2 and cancels it.
  source.OnError(std::make_exception_ptr(std::runtime_error("lost")));
  Frames(10);
  EXPECT_THAT(seen, ElementsAre("error@2"));
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

TEST_F(Delay, WaitingValuesOutliveTheSourceThatLetGoOfThem) {
  // A source that goes away drops the subscription; the waiting timers keep it going.
  Disposable handle;
  {
    Subject<int> source;
    handle = Watch(source.AsObservable().Delay(0.05));
    source.OnNext(8);
  }
  // 0.05 s is three frames. No completion follows the value, because destroying a subject does not
  // complete its stream.
  Frames(5);
  EXPECT_THAT(seen, ElementsAre("8@3"));
}

}  // namespace
