/*
 * Pins down the order and the rules by which a channel notifies its receivers. A raise walks three
 * lists in turn: listener objects, callbacks, then stream subscribers. The first two are walked by
 * position from the newest down, on the live list, so a receiver that changes the list changes
 * what the rest of the walk meets. Test listeners write their label to a shared log and then run
 * an optional action, through which the tests add, remove, throw or raise in the middle of a walk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "signal_support.h"
#include "signals/game_event_base.h"

using namespace Corvane;
using SignalTests::Heard;
using SignalTests::Listener;
using SignalTests::Receiver;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

TEST(GameEvent, ListenersThenCallbacksThenStreamEachNewestFirst) {
  Heard heard;
  GameEvent channel("OnGameWon");
  Listener a(heard, "A"), b(heard, "B"), c(heard, "C");
  // The three kinds are registered in mixed order on purpose: this subscriber comes first of all
  // and is still notified after the listeners and callbacks.
  channel.Subscribe([&](const Engine::Rx::Unit&) { heard.Add("first subscriber"); });
  channel.AddListener(a);
  channel.AddListener(b);
  channel.AddListener(Engine::Callback<>([&] { heard.Add("D"); }));
  channel.AddListener(Engine::Callback<>([&] { heard.Add("E"); }));
  channel.AddListener(c);
  channel.Subscribe([&](const Engine::Rx::Unit&) { heard.Add("second subscriber"); });

  channel.Raise();
  // Subscribers are the exception to newest first; they run in the order in which they subscribed.
  EXPECT_THAT(heard.lines, ElementsAre("C", "B", "A", "E", "D", "first subscriber", "second subscriber"));
}

TEST(GameEvent, RegistrationIsIdempotentAndRemovalOfTheUnknownIsHarmless) {
  Heard heard;
  GameEvent channel;
  Listener a(heard, "A"), b(heard, "B");
  Receiver receiver(heard);

  channel.AddListener(a);
  channel.AddListener(b);
  channel.AddListener(a);  // stays where it was, below B
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("B", "A"));

  channel.RemoveListener(a);
  channel.RemoveListener(a);
  // This callback was never registered, so removing it must change nothing, just like the second
  // removal of A above.
  channel.RemoveListener(Engine::Callback<>(receiver, &Receiver::Hear));
  heard.lines.clear();
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("B")) << "one removal takes a listener added twice away completely";
}

TEST(GameEvent, CallbacksForTheSameOperationOnTheSameTargetCountAsOne) {
  Heard heard;
  GameEvent channel;
  Receiver receiver(heard);
  // Each line builds a new callback object. The two for Hear have the same target and operation
  // and so count as one entry, while HearOther is a second.
  channel.AddListener(Engine::Callback<>(receiver, &Receiver::Hear));
  channel.AddListener(Engine::Callback<>(receiver, &Receiver::Hear));
  channel.AddListener(Engine::Callback<>(receiver, &Receiver::HearOther));
  EXPECT_EQ(channel.ActionCount(), 2u);
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("receiver.HearOther", "receiver.Hear"));

  // Removal compares in the same way, so a newly built callback is enough and the caller need not
  // keep the one it added.
  channel.RemoveListener(Engine::Callback<>(receiver, &Receiver::Hear));
  heard.lines.clear();
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("receiver.HearOther"));

  // A lambda is only ever equal to itself.
  const Engine::Callback<> lambda([&] { heard.Add("lambda"); });
  channel.AddListener(lambda);
  // The same body, but another lambda: it does not match, so the count stays at HearOther plus the
  // lambda. Code that wants to remove a lambda has to keep the callback it added.
  channel.RemoveListener(Engine::Callback<>([&] { heard.Add("lambda"); }));
  EXPECT_EQ(channel.ActionCount(), 2u);
  channel.RemoveListener(lambda);
  EXPECT_EQ(channel.ActionCount(), 1u);
  channel.AddListener(Engine::Callback<>());
  EXPECT_EQ(channel.ActionCount(), 1u) << "an empty callback is not registered";
}

// Listeners A, B, C registered in that order (so notified C, B, A), plus D, not registered at
// first. The change runs the first time its listener is notified.
struct WalkSetup {
  // Comes first because the listeners hold a reference to it.
  Heard heard;
  GameEvent channel;
  Listener a{heard, "A"}, b{heard, "B"}, c{heard, "C"}, d{heard, "D"};
};

// The walk goes down positions 2, 1, 0, fixed when it starts, and looks up whatever is at each
// one. If C at position 2 removes A, the list becomes B, C: position 1 is C again and position 0
// is B, hence C, C, B. Removing an entry at or above the current position does not shift those
// still to come.
TEST(GameEvent, ThePositionWalkSeesTheLiveList) {
  struct Case {
    const char* what;
    char who;  // the listener that makes the change
    std::function<void(WalkSetup&)> change;
    // What the raise with the change notifies; `nextRaise` is what a second raise finds on the
    // changed list.
    std::vector<std::string> notified;
    std::vector<std::string> nextRaise;
  };
  const Case cases[] = {
      {"nothing changes", 'C', [](WalkSetup&) {}, {"C", "B", "A"}, {"C", "B", "A"}},
      {"C removes itself", 'C', [](WalkSetup& s) { s.channel.RemoveListener(s.c); }, {"C", "B", "A"}, {"B", "A"}},
      {"B removes itself", 'B', [](WalkSetup& s) { s.channel.RemoveListener(s.b); }, {"C", "B", "A"}, {"C", "A"}},
      {"A removes itself", 'A', [](WalkSetup& s) { s.channel.RemoveListener(s.a); }, {"C", "B", "A"}, {"C", "B"}},
      {"C removes A: C again at the next position, A not at all", 'C',
       [](WalkSetup& s) { s.channel.RemoveListener(s.a); }, {"C", "C", "B"}, {"C", "B"}},
      {"C removes B", 'C', [](WalkSetup& s) { s.channel.RemoveListener(s.b); }, {"C", "C", "A"}, {"C", "A"}},
      {"B removes A", 'B', [](WalkSetup& s) { s.channel.RemoveListener(s.a); }, {"C", "B", "B"}, {"C", "B"}},
      // The position after C no longer exists: it is passed over and the walk goes on down.
      {"C removes A and B", 'C',
       [](WalkSetup& s) {
         s.channel.RemoveListener(s.a);
         s.channel.RemoveListener(s.b);
       },
       {"C", "C"}, {"C"}},
      {"C removes everything", 'C', [](WalkSetup& s) { s.channel.RemoveAll(); }, {"C"}, {}},
      {"B removes C and A", 'B',
       [](WalkSetup& s) {
         // Only B is left, at position 0. The walk was at position 1, so it meets B once more.
         s.channel.RemoveListener(s.c);
         s.channel.RemoveListener(s.a);
       },
       {"C", "B", "B"}, {"B"}},
      {"A removes B and C", 'A',
       [](WalkSetup& s) {
         // A is at position 0, the last one, so removing the others comes too late to affect this
         // raise.
         s.channel.RemoveListener(s.b);
         s.channel.RemoveListener(s.c);
       },
       {"C", "B", "A"}, {"A"}},
      {"C adds D, nothing removed: D waits for the next raise", 'C', [](WalkSetup& s) { s.channel.AddListener(s.d); },
       {"C", "B", "A"}, {"D", "C", "B", "A"}},
      {"C removes A and adds D", 'C',
       [](WalkSetup& s) {
         // The list is now B, C, D. D is at position 2, which the walk has already passed, so it
         // is not heard until the next raise.
         s.channel.RemoveListener(s.a);
         s.channel.AddListener(s.d);
       },
       {"C", "C", "B"}, {"D", "C", "B"}},
      {"C removes A and B and adds D, which lands on the next position", 'C',
       [](WalkSetup& s) {
         // The list is now C, D. Position 1 holds D and position 0 holds C, so the new listener is
         // heard in this raise and C a second time.
         s.channel.RemoveListener(s.a);
         s.channel.RemoveListener(s.b);
         s.channel.AddListener(s.d);
       },
       {"C", "D", "C"}, {"D", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WalkSetup setup;
    setup.channel.AddListener(setup.a);
    setup.channel.AddListener(setup.b);
    setup.channel.AddListener(setup.c);
    Listener& actor = c.who == 'A' ? setup.a : c.who == 'B' ? setup.b : setup.c;
    // The acting listener can be notified twice in one raise and again in the next, but its change
    // must be made only once.
    bool done = false;
    actor.during = [&] {
      if (done) return;
      done = true;
      c.change(setup);
    };
    EXPECT_NO_THROW(setup.channel.Raise());
    EXPECT_THAT(setup.heard.lines, ElementsAreArray(c.notified));
    // Cleared so that the second raise is compared alone; it shows the list as the change left it.
    setup.heard.lines.clear();
    setup.channel.Raise();
    EXPECT_THAT(setup.heard.lines, ElementsAreArray(c.nextRaise));
  }
}

TEST(GameEvent, CallbacksAreWalkedTheSameWay) {
  Heard heard;
  GameEvent channel;
  Engine::Callback<> d([&] { heard.Add("D"); });
  Engine::Callback<> e;
  Engine::Callback<> f([&] {
    heard.Add("F");
    // F is at position 2. After both removals it is the only entry, at position 0: position 1 no
    // longer exists, and F is called again there. Its second pair of removals finds nothing.
    channel.RemoveListener(d);
    channel.RemoveListener(e);
  });
  e = Engine::Callback<>([&] { heard.Add("E"); });
  channel.AddListener(d);
  channel.AddListener(e);
  channel.AddListener(f);
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("F", "F")) << "the removed positions are passed over";

  // A callback that removes itself leaves the others be.
  GameEvent other;
  heard.lines.clear();
  Engine::Callback<> self;
  // The callback has to remove itself, so it is declared first, captured by reference and filled
  // in before it is added. The copy on the channel compares equal to it.
  self = Engine::Callback<>([&] {
    heard.Add("self");
    other.RemoveListener(self);
  });
  other.AddListener(d);
  other.AddListener(self);
  other.AddListener(e);
  other.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("E", "self", "D"));
}

TEST(GameEvent, WhatAReceiverAddsToALaterListIsNotifiedInTheSameRaise) {
  Heard heard;
  GameEvent channel;
  Listener late(heard, "late listener");
  Listener early(heard, "listener");
  // The callback list is not walked until the listeners are done, so an entry added here is in
  // place when that walk starts.
  early.during = [&] { channel.AddListener(Engine::Callback<>([&] { heard.Add("added callback"); })); };
  channel.AddListener(early);
  // By the time a callback runs, the listener walk is over, so `late` has to wait for another
  // raise.
  channel.AddListener(Engine::Callback<>([&] { channel.AddListener(late); }));
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("listener", "added callback"))
      << "a callback added by a listener object is reached; a listener added by a callback is not";
}

TEST(GameEvent, AFailingReceiverEndsTheRaiseAndReachesTheCaller) {
  Heard heard;
  GameEvent channel;
  Listener a(heard, "A"), b(heard, "B");
  // The label is written before this action runs, so "A" is in the log although A fails.
  a.during = [] { throw std::runtime_error("listener failed"); };
  channel.AddListener(a);
  channel.AddListener(b);
  channel.AddListener(Engine::Callback<>([&] { heard.Add("callback"); }));
  channel.Subscribe([&](const Engine::Rx::Unit&) { heard.Add("subscriber"); });

  EXPECT_THROW(channel.Raise(), std::runtime_error);
  // B is newer and runs before the failure. The callback and the subscriber belong to later stages
  // and are not reached.
  EXPECT_THAT(heard.lines, ElementsAre("B", "A"));
  // The exception does not disturb the registrations, and the failing listener stays registered
  // too.
  EXPECT_EQ(channel.ListenerCount(), 2u);
  EXPECT_EQ(channel.ActionCount(), 1u);
}

TEST(GameEvent, ANestedRaiseRunsToItsEndFirst) {
  Heard heard;
  GameEvent outer, inner;
  Listener first(heard, "outer 1"), second(heard, "outer 2"), nested(heard, "inner");
  int depth = 0;
  second.during = [&] {
    inner.Raise();
    // Only the first call raises `outer` again; without the counter the recursion would not end.
    if (depth++ == 0) outer.Raise();
  };
  outer.AddListener(first);
  outer.AddListener(second);
  inner.AddListener(nested);
  outer.Raise();
  // The nested raise writes its own "outer 2", "inner", "outer 1" before the first raise goes on
  // to its last entry, the final "outer 1".
  EXPECT_THAT(heard.lines, ElementsAre("outer 2", "inner", "outer 2", "inner", "outer 1", "outer 1"));
}

TEST(GameEvent, DestroyedReceiversStayRegisteredButAreNeverCalled) {
  Heard heard;
  GameEvent channel;
  // Held by pointer so that the test can end the receiver's life while the channel still has it
  // registered.
  auto gone = std::make_unique<Listener>(heard, "gone");
  auto goneTarget = std::make_unique<Receiver>(heard, "gone target");
  Listener kept(heard, "kept");
  channel.AddListener(kept);
  channel.AddListener(*gone);
  channel.AddListener(Engine::Callback<>(*goneTarget, &Receiver::Hear));
  gone.reset();
  goneTarget.reset();

  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("kept"));
  // The counts include registrations whose receiver is gone, so they do not tell how many will be
  // notified.
  EXPECT_EQ(channel.ListenerCount(), 2u);
  EXPECT_EQ(channel.ActionCount(), 1u);

  // An object made later at the same address is a different listener.
  auto again = std::make_unique<Listener>(heard, "again");
  channel.AddListener(*again);
  // If the address alone decided, a reused one would make this look like a repeated registration
  // and the count would stay at 2.
  EXPECT_EQ(channel.ListenerCount(), 3u);
}

TEST(GameEvent, SubscribersComeInTheirOrderUntilTheirHandleIsDisposed) {
  Heard heard;
  GameEvent channel;
  Engine::Disposable first = channel.Subscribe([&](const Engine::Rx::Unit&) { heard.Add("first"); });
  // The returned handle is dropped and the subscription goes on: only disposing a handle ends it,
  // not losing it. This subscriber is therefore still heard in the second raise.
  channel.AsObservable().Subscribe([&](const Engine::Rx::Unit&) { heard.Add("second"); });
  channel.Raise();
  first.Dispose();
  channel.Raise();
  EXPECT_THAT(heard.lines, ElementsAre("first", "second", "second"));
}

TEST(GameEvent, ARaiseWithNoReceiversDoesNothing) {
  GameEvent channel("Quiet");
  EXPECT_NO_THROW(channel.Raise());
  EXPECT_EQ(channel.ListenerCount(), 0u);
  EXPECT_THAT(channel.StackTraces(), IsEmpty()) << "raises are not recorded";
}

}  // namespace
