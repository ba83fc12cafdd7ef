/*
 * Checks who hears a raise on a typed channel, and in what order. A channel has a typed and a
 * payload-less side, each with listener objects, callbacks and stream subscribers. The Channels
 * fixture registers one of each on both sides, and they all write to one Heard log. The tests
 * raise with or without a payload and compare that log, for each type in ChannelTypes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "signal_support.h"
#include "signals/game_event_base.h"

using namespace Corvane;
using SignalTests::Heard;
using SignalTests::Listener;
using SignalTests::TypedListener;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One typed channel with a receiver of every kind on each side.
template <class T>
class Channels : public ::testing::Test {
protected:
  Channels() {
    channel.SetName("OnThing");
    // The two listeners are declared after channel but are already constructed when this body
    // runs. The casts name the interface, which picks the typed or the payload-less AddListener.
    channel.AddListener(static_cast<IGameEventListener<T>&>(typed));
    channel.AddListener(static_cast<IGameEventListener<>&>(plain));
    channel.AddListener(Engine::Callback<T>([this](T value) { heard.Add("typed callback(" + ToText(value) + ")"); }));
    channel.AddListener(Engine::Callback<>([this] { heard.Add("callback"); }));
    channel.Subscribe([this](const T& value) { heard.Add("typed subscriber(" + ToText(value) + ")"); });
    channel.Subscribe([this](const Engine::Rx::Unit&) { heard.Add("subscriber"); });
  }

  SignalTests::Samples samples;
  Heard heard;
  TypedGameEvent<T> channel;
  TypedListener<T> typed{heard, "typed listener"};
  Listener plain{heard, "listener"};
};

TYPED_TEST_SUITE(Channels, SignalTests::ChannelTypes, SignalTests::StemNames);

// Listener objects come first, then callbacks, then the subscriber; within the first two groups
// the typed one is called before the payload-less one.
TYPED_TEST(Channels, ATypedRaiseReachesBothSidesButOnlyTheTypedStream) {
  const TypeParam value = this->samples.template First<TypeParam>();
  const std::string text = ToText(value);
  this->channel.Raise(value);
  EXPECT_THAT(this->heard.lines, ElementsAre("typed listener(" + text + ")", "listener", "typed callback(" + text + ")",
                                             "callback", "typed subscriber(" + text + ")"));
}

TYPED_TEST(Channels, APayloadlessRaiseReachesOnlyThePayloadlessSide) {
  this->channel.Raise();
  EXPECT_THAT(this->heard.lines, ElementsAre("listener", "callback", "subscriber"));
}

TYPED_TEST(Channels, RemoveAllLeavesTypedReceiversAndEverySubscriber) {
  this->channel.RemoveAll();
  EXPECT_EQ(this->channel.ListenerCount(), 0u);
  EXPECT_EQ(this->channel.ActionCount(), 0u);
  const TypeParam value = this->samples.template Second<TypeParam>();
  const std::string text = ToText(value);
  this->channel.Raise(value);
  // This raise adds just "subscriber" to the log, because the plain listener and callback are
  // gone.
  this->channel.Raise();
  EXPECT_THAT(this->heard.lines, ElementsAre("typed listener(" + text + ")", "typed callback(" + text + ")",
                                             "typed subscriber(" + text + ")", "subscriber"));
}

TYPED_TEST(Channels, TypedRegistrationFollowsTheSameRules) {
  TypedListener<TypeParam> newer(this->heard, "newer");
  auto& events = this->channel;
  events.AddListener(static_cast<IGameEventListener<TypeParam>&>(newer));
  // This listener is already registered, so the add changes nothing and the count stays at 2. The
  // second of the two removals below is ignored in the same way, leaving 1.
  events.AddListener(static_cast<IGameEventListener<TypeParam>&>(this->typed));
  EXPECT_EQ(events.TypedListenerCount(), 2u);
  events.RemoveListener(static_cast<IGameEventListener<TypeParam>&>(this->typed));
  events.RemoveListener(static_cast<IGameEventListener<TypeParam>&>(this->typed));
  EXPECT_EQ(events.TypedListenerCount(), 1u);
  events.AddListener(static_cast<IGameEventListener<TypeParam>&>(this->typed));
  events.Raise(this->samples.template First<TypeParam>());
  // Calling rfind with position 0 tests for a prefix, so the payload's text doesn't matter here.
  // The newest listener is called first.
  EXPECT_EQ(this->heard.lines.at(0).rfind("typed listener(", 0), 0u) << "re-added, so now the newest";
  EXPECT_EQ(this->heard.lines.at(1).rfind("newer(", 0), 0u);
}

TYPED_TEST(Channels, TheTextFormNamesThePayloadType) {
  // The fixture named the channel "OnThing", yet the text form shows the payload type and not that
  // name.
  EXPECT_EQ(this->channel.ToString(), "GameEventBase<" + TypeName<TypeParam>() + ">");
  EXPECT_THAT(this->channel.StackTraces(), IsEmpty());
}

TEST(TypedGameEvent, ANamedPayloadReachesTheTypedSubscriberAsRaised) {
  IntGameEvent channel;
  std::vector<int> received;
  channel.AsObservable().Where([](int value) { return value > 2; }).Subscribe([&](const int& value) {
    received.push_back(value);
  });
  // The filter passes values above 2, so 1 and 2 are dropped while 5 and 7 arrive in the order
  // raised.
  for (int value : {1, 5, 2, 7}) channel.Raise(value);
  EXPECT_THAT(received, ElementsAre(5, 7));
}

}  // namespace
