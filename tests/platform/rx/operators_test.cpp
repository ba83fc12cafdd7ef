/*
 * Tests the stream operators Where, Select, Take, SkipUntil and TakeUntil on subjects alone, so
 * everything happens synchronously inside OnNext, OnError and OnCompleted and no runtime or clock
 * is needed. Seen records a stream's values and its end as text in arrival order. Besides that
 * text, several tests read ObserverCount on the subjects, since an operator that has finished must
 * also have unsubscribed from its sources.
 */
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/rx/subject.h"
#include "platform/rx/unit.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using namespace Engine::Rx;

namespace {

// What a subscriber saw, values and the end, as text.
struct Seen {
  std::vector<std::string> events;
  // The handlers capture this, so the Seen must stay in place and alive as long as the
  // subscription can deliver. Values go through std::to_string, which limits T to arithmetic
  // types.
  template <class T>
  Disposable SubscribeTo(const Observable<T>& stream) {
    return stream.Subscribe(
        [this](const T& value) { events.push_back(std::to_string(value)); },
        [this](const std::exception_ptr& error) { events.push_back("error " + DescribeError(error)); },
        [this] { events.push_back("completed"); });
  }
};

TEST(Operators, WhereSelectAndTake) {
  Subject<int> source;
  Seen evens, scaled, firstTwo;
  Disposable a = evens.SubscribeTo(source.AsObservable().Where([](int v) { return v % 2 == 0; }));
  // Multiplying by 10L makes the result a long, so this also covers a Select whose output type
  // differs from its input.
  Disposable b = scaled.SubscribeTo(source.AsObservable().Select([](int v) { return v * 10L; }));
  // Completes together with the second value; the source's own completion later must not add a
  // second "completed".
  Disposable c = firstTwo.SubscribeTo(source.AsObservable().Take(2));
  for (int v = 1; v <= 4; ++v) source.OnNext(v);
  source.OnCompleted();
  EXPECT_THAT(evens.events, ElementsAre("2", "4", "completed"));
  EXPECT_THAT(scaled.events, ElementsAre("10", "20", "30", "40", "completed"));
  EXPECT_THAT(firstTwo.events, ElementsAre("1", "2", "completed"));
}

TEST(Operators, TakeLetsGoOfItsSourceWhenDone) {
  Subject<int> source;
  std::vector<int> values;
  bool completed = false;
  // The subscriber pushes again while its value is delivered; Take(1) must not pass that on.
  Disposable handle = source.AsObservable().Take(1).Subscribe(
      [&](const int& value) {
        values.push_back(value);
        // Raises 8 while 7 is still being delivered. If Take(1) counted only after passing a value
        // on, the chain would run on to 7, 8, 9, 10.
        if (value < 10) source.OnNext(value + 1);
      },
      nullptr, [&] { completed = true; });
  source.OnNext(7);
  EXPECT_THAT(values, ElementsAre(7));
  EXPECT_TRUE(completed);
  EXPECT_EQ(source.ObserverCount(), 0u);
  EXPECT_TRUE(handle.IsDisposed());
  Seen none;
  // Take(0) completes during Subscribe, without waiting for a value, and leaves no observer on the
  // source.
  Disposable zero = none.SubscribeTo(source.AsObservable().Take(0));
  EXPECT_THAT(none.events, ElementsAre("completed"));
  EXPECT_EQ(source.ObserverCount(), 0u);
}

// Values 1..6 pushed in turn; the start and stop signals are raised right after the given value
// (0: never).
struct WindowCase {
  int startAfter;
  int stopAfter;
  std::vector<std::string> expected;
  friend void PrintTo(const WindowCase& c, std::ostream* os) {
    *os << "start after " << c.startAfter << ", stop after " << c.stopAfter;
  }
};

class Window : public ::testing::TestWithParam<WindowCase> {};

// Pushes each value before the signals tied to it. With start 2 and stop 4, value 2 is still
// skipped, 3 and 4 pass, and the stop then completes the stream. With start 4 and stop 2, the
// stream has already ended when the start signal comes, so only "completed" is seen.
TEST_P(Window, SkipUntilAndTakeUntil) {
  const WindowCase& c = GetParam();
  Subject<int> source;
  Subject<Unit> start, stop;
  Seen seen;
  Disposable handle =
      seen.SubscribeTo(source.AsObservable().SkipUntil(start.AsObservable()).TakeUntil(stop.AsObservable()));
  for (int v = 1; v <= 6; ++v) {
    source.OnNext(v);
    if (v == c.startAfter) start.OnNext(Unit{});
    if (v == c.stopAfter) stop.OnNext(Unit{});
  }
  EXPECT_EQ(seen.events, c.expected);
  // Once the window opened, the start signal is no longer watched; once closed, nothing is.
  if (c.startAfter != 0) {
    EXPECT_EQ(start.ObserverCount(), 0u);
  }
  if (c.stopAfter != 0) {
    // TakeUntil completes on the signal and lets go of both of its inputs, even though neither of
    // them has ended.
    EXPECT_EQ(source.ObserverCount(), 0u);
    EXPECT_EQ(stop.ObserverCount(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Operators, Window,
                         ::testing::Values(WindowCase{2, 4, {"3", "4", "completed"}}, WindowCase{0, 0, {}},
                                           WindowCase{3, 0, {"4", "5", "6"}}, WindowCase{0, 5, {"completed"}},
                                           // Closed before it opened.
                                           WindowCase{4, 2, {"completed"}},
                                           // Opened and closed by the same value.
                                           WindowCase{3, 3, {"completed"}}));

TEST(Operators, UntilPassesTheSourcesEndAndEitherStreamsError) {
  Subject<int> source;
  Subject<Unit> other;
  Seen skipping, taking;
  Disposable a = skipping.SubscribeTo(source.AsObservable().SkipUntil(other.AsObservable()));
  Disposable b = taking.SubscribeTo(source.AsObservable().TakeUntil(other.AsObservable()));
  // The other stream ending without a value neither opens nor closes the window.
  other.OnCompleted();
  // The gate of `skipping` is still shut, so only `taking` gets this value. The error after it
  // passes the shut gate all the same.
  source.OnNext(1);
  source.OnError(std::make_exception_ptr(std::runtime_error("lost")));
  EXPECT_THAT(skipping.events, ElementsAre("error lost"));
  EXPECT_THAT(taking.events, ElementsAre("1", "error lost"));

  Subject<int> quiet;
  Subject<Unit> failing;
  Seen seen;
  Disposable c = seen.SubscribeTo(quiet.AsObservable().TakeUntil(failing.AsObservable()));
  // An error on the signal stream ends the result as an error and releases `quiet`, so the 2
  // pushed next reaches nobody.
  failing.OnError(std::make_exception_ptr(std::runtime_error("signal failed")));
  quiet.OnNext(2);
  EXPECT_THAT(seen.events, ElementsAre("error signal failed"));
  EXPECT_EQ(quiet.ObserverCount(), 0u);
}

TEST(Operators, DisposingAChainReleasesEverySubscription) {
  Subject<int> source;
  Subject<Unit> start, stop;
  Seen seen;
  Disposable handle = seen.SubscribeTo(
      source.AsObservable().SkipUntil(start.AsObservable()).TakeUntil(stop.AsObservable()).Where([](int) {
        return true;
      }));
  // One disposal at the end of the chain has to travel up through Where and TakeUntil into
  // SkipUntil and so reach three subjects.
  handle.Dispose();
  EXPECT_EQ(source.ObserverCount(), 0u);
  EXPECT_EQ(start.ObserverCount(), 0u);
  EXPECT_EQ(stop.ObserverCount(), 0u);
  source.OnNext(1);
  EXPECT_THAT(seen.events, IsEmpty());
}

TEST(Operators, EmptyObservableNeverEmits) {
  // A default-constructed Observable has no source: subscribing to it gives neither values nor an
  // end. As a TakeUntil signal it therefore never closes the window.
  Observable<int> empty;
  Subject<int> source;
  Seen direct, gated;
  Disposable a = direct.SubscribeTo(empty.Where([](int) { return true; }));
  Disposable b = gated.SubscribeTo(source.AsObservable().TakeUntil(empty));
  source.OnNext(5);
  EXPECT_THAT(direct.events, IsEmpty());
  EXPECT_THAT(gated.events, ElementsAre("5"));
}

}  // namespace
