/*
 * Pins down how Subject delivers: in subscription order, with subscribers free to dispose,
 * subscribe, raise, end or even destroy the subject from inside a delivery. Most cases run on
 * SubjectDelivery, whose subscribers A, B and C log what they get and then call `onValue`, where a
 * test plugs in its interference. The order of the log then shows who was reached, who was skipped
 * and how nested raises interleave. The remaining tests cover ownership, using weak pointers that
 * expire once a subscriber has been released.
 */
#include "platform/rx/subject.h"

#include <array>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"

using ::testing::ElementsAre;
using namespace Engine;
using namespace Engine::Rx;

namespace {

// A hand-written observer that only the subject holds, so its release shows when the subject lets
// go of a subscriber.
struct TokenObserver final : IObserver<int> {
  explicit TokenObserver(std::shared_ptr<int> held) : token(std::move(held)) {}
  void OnNext(const int&) override {}
  void OnError(std::exception_ptr) override {}
  void OnCompleted() override {}
  std::shared_ptr<int> token;
};

// Subscribes a TokenObserver; the returned weak pointer expires once the subject has let go of it.
std::weak_ptr<int> SubscribeToken(Subject<int>& subject, Disposable& handle) {
  // The local shared pointer dies on return, which leaves the observer's copy as the only strong
  // reference.
  auto token = std::make_shared<int>();
  handle = subject.Subscribe(std::make_shared<TokenObserver>(token));
  return token;
}

// Three subscribers A, B, C that write "A1" and the like; a test adds behaviour through `onValue`.
class SubjectDelivery : public ::testing::Test {
protected:
  // Fills handles 0 to 2. The fourth slot is kept for D, which tests subscribe late.
  void SubscribeAll() {
    for (int i = 0; i < 3; ++i) handles[i] = Subscriber(i);
  }
  Disposable Subscriber(int index) {
    const std::string name(1, static_cast<char>('A' + index));
    return subject.Subscribe(
        [this, index, name](const int& value) {
          // The entry is logged before the hook runs, so whatever the hook causes shows up after
          // it. A nested raise by A on value 1 gives "A1" and then "A2".
          log.push_back(name + std::to_string(value));
          if (onValue) onValue(index, value);
        },
        [this, name](const std::exception_ptr& error) { log.push_back(name + " error " + DescribeError(error)); },
        [this, name] { log.push_back(name + " completed"); });
  }

  Subject<int> subject;
  std::array<Disposable, 4> handles;
  std::vector<std::string> log;
  std::function<void(int index, int value)> onValue;
};

TEST_F(SubjectDelivery, ReachesSubscribersInSubscriptionOrder) {
  SubscribeAll();
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_THAT(log, ElementsAre("A1", "B1", "C1", "A2", "B2", "C2"));
}

struct DisposeDuringDelivery {
  int disposer;
  int disposed;
  std::vector<std::string> expected;  // over two raises
  friend void PrintTo(const DisposeDuringDelivery& c, std::ostream* os) {
    *os << static_cast<char>('A' + c.disposer) << " disposes " << static_cast<char>('A' + c.disposed);
  }
};

class DisposalDuringDelivery : public SubjectDelivery, public ::testing::WithParamInterface<DisposeDuringDelivery> {};

TEST_P(DisposalDuringDelivery, TakesEffectForLaterDeliveries) {
  const DisposeDuringDelivery& c = GetParam();
  SubscribeAll();
  // Acts only in the first raise; the second shows the lasting effect. When B disposes A, "A1" is
  // already logged and only "A2" is missing. When A disposes B, both "B1" and "B2" are missing.
  onValue = [&](int index, int value) {
    if (value == 1 && index == c.disposer) handles[c.disposed].Dispose();
  };
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_EQ(log, c.expected);
  EXPECT_EQ(subject.ObserverCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Subject, DisposalDuringDelivery,
                         ::testing::Values(
                             // An earlier subscriber disposing a later one: the later one misses this delivery too.
                             DisposeDuringDelivery{0, 1, {"A1", "C1", "A2", "C2"}},
                             DisposeDuringDelivery{0, 2, {"A1", "B1", "A2", "B2"}},
                             DisposeDuringDelivery{1, 1, {"A1", "B1", "C1", "A2", "C2"}},
                             DisposeDuringDelivery{1, 0, {"A1", "B1", "C1", "B2", "C2"}},
                             DisposeDuringDelivery{2, 1, {"A1", "B1", "C1", "A2", "C2"}}));

TEST_F(SubjectDelivery, SubscriberAddedDuringADeliveryGetsOnlyLaterOnes) {
  SubscribeAll();
  onValue = [&](int index, int value) {
    // D joins while 1 is being delivered, so its first entry is "D2", behind the three older
    // subscribers.
    if (index == 0 && value == 1) handles[3] = Subscriber(3);
  };
  subject.OnNext(1);
  subject.OnNext(2);
  EXPECT_THAT(log, ElementsAre("A1", "B1", "C1", "A2", "B2", "C2", "D2"));
}

TEST_F(SubjectDelivery, SubscribingOnEveryDeliveryDoesNotLoop) {
  std::vector<Disposable> extra;
  // Only this first subscriber adds others, one per raise, so the count goes from 1 to 2 to 3. If
  // a raise also visited subscribers added during it, the new ones would be reached at once.
  extra.push_back(subject.Subscribe([&](const int&) { extra.push_back(subject.Subscribe([](const int&) {})); }));
  subject.OnNext(1);
  EXPECT_EQ(subject.ObserverCount(), 2u);
  subject.OnNext(2);
  EXPECT_EQ(subject.ObserverCount(), 3u);
}

TEST_F(SubjectDelivery, NestedRaiseRunsToItsEndBeforeTheOuterGoesOn) {
  SubscribeAll();
  onValue = [&](int index, int value) {
    // The inner raise reaches all three before the outer one resumes, so B and C see 2 before 1.
    if (index == 0 && value == 1) subject.OnNext(2);
  };
  subject.OnNext(1);
  EXPECT_THAT(log, ElementsAre("A1", "A2", "B2", "C2", "B1", "C1"));
}

TEST_F(SubjectDelivery, DisposalInsideANestedRaiseKeepsTheOuterWalkIntact) {
  SubscribeAll();
  // A leaves and raises again; if the inner raise tidied the list, the outer walk would skip B.
  onValue = [&](int index, int value) {
    if (index == 0 && value == 1) {
      // A is out before the inner raise, hence no "A2". The outer walk must still find B and C at
      // their old places, which is why removal from the list has to wait until the outermost
      // delivery has ended.
      handles[0].Dispose();
      subject.OnNext(2);
    }
  };
  subject.OnNext(1);
  EXPECT_THAT(log, ElementsAre("A1", "B2", "C2", "B1", "C1"));
}

TEST_F(SubjectDelivery, CompletionIsFinalAndReachesLateSubscribersAtOnce) {
  SubscribeAll();
  subject.OnCompleted();
  // The subject is stopped from here on: a value, an error and a second completion must all leave
  // the log unchanged.
  subject.OnNext(1);
  subject.OnError(std::make_exception_ptr(std::runtime_error("late")));
  subject.OnCompleted();
  // A subscriber that comes after the end is told of it inside Subscribe and gets back a handle
  // that is already disposed.
  handles[3] = Subscriber(3);
  EXPECT_THAT(log, ElementsAre("A completed", "B completed", "C completed", "D completed"));
  EXPECT_TRUE(subject.IsStopped());
  EXPECT_FALSE(subject.HasObservers());
  for (const Disposable& handle : handles) EXPECT_TRUE(handle.IsDisposed());
}

TEST_F(SubjectDelivery, ErrorIsFinalAndReachesLateSubscribersAtOnce) {
  SubscribeAll();
  subject.OnError(std::make_exception_ptr(std::runtime_error("no network")));
  subject.OnNext(1);
  subject.OnCompleted();
  // The stored error is replayed to D, not just the fact that the stream ended.
  handles[3] = Subscriber(3);
  EXPECT_THAT(log, ElementsAre("A error no network", "B error no network", "C error no network", "D error no network"));
}

TEST_F(SubjectDelivery, CompletionDuringADeliveryStopsIt) {
  SubscribeAll();
  onValue = [&](int index, int) {
    // Ending the stream inside a delivery cuts that delivery short: A, B and C get the completion,
    // but B and C never get the 1.
    if (index == 0) subject.OnCompleted();
  };
  subject.OnNext(1);
  EXPECT_THAT(log, ElementsAre("A1", "A completed", "B completed", "C completed"));
}

TEST_F(SubjectDelivery, ErrorWithoutAHandlerGoesToDiagnostics) {
  LogCapture capture;
  int completions = 0;
  // The null error handler sends the error to the log instead of throwing it at the raiser. The
  // counter shows that the error is not turned into a completion either.
  Disposable handle = subject.Subscribe([](const int&) {}, nullptr, [&] { ++completions; });
  EXPECT_NO_THROW(subject.OnError(std::make_exception_ptr(std::runtime_error("bad payload"))));
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(capture.Contains("bad payload"));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(handle.IsDisposed());
}

TEST_F(SubjectDelivery, DisposeDropsSubscribersAndIgnoresEverythingAfter) {
  SubscribeAll();
  subject.OnNext(1);
  // Unlike OnCompleted, Dispose tells nobody: the three subscribers just hear nothing more, and D
  // gets a disposed handle with no event.
  subject.Dispose();
  subject.OnNext(2);
  subject.OnCompleted();
  handles[3] = Subscriber(3);
  subject.OnNext(3);
  EXPECT_THAT(log, ElementsAre("A1", "B1", "C1"));
  EXPECT_FALSE(subject.HasObservers());
  EXPECT_TRUE(handles[3].IsDisposed());
}

TEST_F(SubjectDelivery, DisposeDuringADeliveryStopsIt) {
  SubscribeAll();
  onValue = [&](int index, int) {
    if (index == 0) subject.Dispose();
  };
  subject.OnNext(1);
  EXPECT_THAT(log, ElementsAre("A1"));
}

TEST_F(SubjectDelivery, FailingSubscriberReachesTheRaiserAndLeavesTheSubjectUsable) {
  SubscribeAll();
  onValue = [&](int index, int value) {
    // The exception leaves through OnNext and ends that delivery, so C misses the 1. All three
    // subscriptions survive and get the 2.
    if (index == 1 && value == 1) throw std::runtime_error("subscriber failed");
  };
  EXPECT_THROW(subject.OnNext(1), std::runtime_error);
  subject.OnNext(2);
  EXPECT_THAT(log, ElementsAre("A1", "B1", "A2", "B2", "C2"));
  // The delivery that failed must still have closed: a disposal now lets go of the subscriber.
  Disposable held;
  // Had the failed raise left the subject believing it was still delivering, the removal would be
  // put off and the token kept alive.
  std::weak_ptr<int> watch = SubscribeToken(subject, held);
  held.Dispose();
  EXPECT_TRUE(watch.expired());
}

TEST(Subject, LetsGoOfASubscriberWhenItsHandleIsDisposed) {
  Subject<int> subject;
  Disposable raw;
  std::weak_ptr<int> rawToken = SubscribeToken(subject, raw);
  // A handler's captures go with its handle's disposal, even while the handle itself is kept.
  auto token = std::make_shared<int>();
  std::weak_ptr<int> handlerToken = token;
  Disposable handler = subject.Subscribe([token](const int&) {});
  // Drops the test's own reference, so only the copy captured by the handler keeps the token
  // alive.
  token.reset();
  EXPECT_FALSE(rawToken.expired());
  EXPECT_FALSE(handlerToken.expired());
  raw.Dispose();
  handler.Dispose();
  EXPECT_TRUE(rawToken.expired());
  EXPECT_TRUE(handlerToken.expired());
}

TEST(Subject, HandlesOutliveTheSubject) {
  Disposable handle;
  std::weak_ptr<int> watch;
  Observable<int> stream;
  {
    Subject<int> subject;
    stream = subject.AsObservable();
    watch = SubscribeToken(subject, handle);
  }
  // The subject's destruction releases its observers although `handle` is still kept; a handle
  // does not own its observer. Disposing that handle afterwards must do no harm.
  EXPECT_TRUE(watch.expired());
  handle.Dispose();
  bool called = false;
  // An Observable also outlives its subject: subscribing to it then gives a disposed handle, and
  // the handler is not called.
  EXPECT_TRUE(stream.Subscribe([&](const int&) { called = true; }).IsDisposed());
  EXPECT_FALSE(called);
}

TEST(Subject, SubscriberMayDestroyTheSubjectDuringADelivery) {
  auto subject = std::make_unique<Subject<int>>();
  std::vector<int> seen;
  Disposable first = subject->Subscribe([&](const int& value) {
    seen.push_back(value);
    // Destroys the subject while its OnNext is still on the stack. The raise has to notice this
    // and stop, or the second subscriber would add 101.
    subject.reset();
  });
  Disposable second = subject->Subscribe([&](const int& value) { seen.push_back(value + 100); });
  subject->OnNext(1);
  EXPECT_THAT(seen, ElementsAre(1));
}

TEST(Subject, AsObserverForwardsAnotherStream) {
  Subject<int> source;
  Subject<int> relay;
  std::vector<int> seen;
  bool completed = false;
  Disposable out =
      relay.Subscribe([&](const int& value) { seen.push_back(value); }, nullptr, [&] { completed = true; });
  // The relay is subscribed as a plain observer, so the source's completion ends the relay's
  // stream as well as its values passing through.
  Disposable in = source.Subscribe(relay.AsObserver());
  source.OnNext(4);
  source.OnCompleted();
  EXPECT_THAT(seen, ElementsAre(4));
  EXPECT_TRUE(completed);
}

}  // namespace
