/*
 * Checks how listener components turn a raise on a channel into a response on a later frame, after
 * an optional delay in game time. A component registers with its channel when it is enabled and
 * leaves it when disabled; a raise only schedules a delivery, which carries its own payload and
 * runs as frames pass. The tests therefore raise, advance frames or game time, and compare what
 * was heard and when. They also cover delivery order, changing channels, destruction, and
 * responses that raise again or throw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "signal_support.h"
#include "signals/game_event_listener.h"
#include "support/runtime_fixture.h"

using namespace Corvane;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Listeners : public TestSupport::RuntimeTest {
protected:
  // A listener on its own object, set to `channel` before it is first enabled.
  template <class L, class E>
  L& MakeListener(const std::string& name, E* channel, float delay = 0.0f) {
    // The object is inactive while the component is added, so enabling waits until the channel and
    // delay are set. Added to an active object, the listener would be enabled without a channel
    // and would not register.
    Engine::SceneObject& object = scene.CreateObject(name);
    object.SetActive(false);
    L& listener = object.template AddComponent<L>();
    listener.SetEvent(channel);
    listener.startDuration = delay;
    object.SetActive(true);
    return listener;
  }

  // Makes the listener note "name" (or "name(payload)") with the game time of each response.
  void Note(GameEventListener& listener, const std::string& name) {
    listener.Response()->AddListener(Engine::Callback<>([this, name] { Heard(name); }));
  }
  template <class T>
  void Note(TypedGameEventListener<T>& listener, const std::string& name) {
    listener.response.AddListener(Engine::Callback<T>([this, name](T value) { Heard(name + "(" + ToText(value) + ")"); }));
  }
  void Heard(const std::string& what) {
    heard.push_back(what);
    // Kept in step with `heard`: entry i of both lists belongs to the same response.
    times.push_back(Engine::Time::GameTime());
  }

  std::vector<std::string> heard;
  std::vector<double> times;
};

TEST_F(Listeners, APayloadlessListenerHearsBothRaisesOfATypedChannelATypedOneOnlyTheTypedRaise) {
  IntGameEvent channel;
  Note(MakeListener<GameEventListener>("plain", &channel), "plain");
  Note(MakeListener<IntGameEventListener>("typed", &channel), "typed");
  // The raise without a payload reaches only the plain listener. The raise with 5 reaches the
  // typed one first and then the plain one, which gives the order typed(5), plain at the end of
  // the list.
  channel.Raise();
  channel.Raise(5);
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("plain", "typed(5)", "plain"));
}

TEST_F(Listeners, TheResponseComesOnALaterFrameNeverInsideTheRaise) {
  GameEvent channel;
  Note(MakeListener<GameEventListener>("listener", &channel), "response");
  Frames(1);
  channel.Raise();
  EXPECT_THAT(heard, IsEmpty());
  // The frame number is taken at the raise, so the check below pins the response to the very next
  // frame even though the delay is zero.
  const std::int64_t raisedIn = Engine::Time::FrameCount();
  Frames(1);
  ASSERT_THAT(heard, ElementsAre("response"));
  EXPECT_EQ(Engine::Time::FrameCount(), raisedIn + 1);
}

TEST_F(Listeners, EachRaiseSchedulesItsOwnDelayedDeliveryWithItsOwnPayload) {
  StringGameEvent channel;
  Note(MakeListener<StringGameEventListener>("listener", &channel, 2.0f), "heard");
  const double start = Engine::Time::GameTime();
  // Raised at 0, 0.5 and 1.0 s with a delay of 2 s, the payloads are due at 2.0, 2.5 and 3.0 s.
  // The loop ends at 1.5 s, before the first is due, and the run after it reaches 3.5 s, past the
  // last.
  for (const char* payload : {"one", "two", "three"}) {
    channel.Raise(payload);
    driver.RunForGameTime(0.5);
  }
  driver.RunForGameTime(2.0);
  ASSERT_THAT(heard, ElementsAre("heard(one)", "heard(two)", "heard(three)"));
  for (std::size_t i = 0; i < times.size(); ++i) {
    // A delivery can only happen on a frame, so the time may be off by up to one and a half frames
    // of 1/60 s.
    EXPECT_NEAR(times[i] - start, 2.0 + 0.5 * static_cast<double>(i), 1.5 / 60.0) << i;
  }
}

TEST_F(Listeners, SlowMotionStretchesTheDelay) {
  GameEvent channel;
  Note(MakeListener<GameEventListener>("listener", &channel, 1.0f), "response");
  runtime.GetClock().timeScale = 0.5;
  channel.Raise();
  Frames(90);  // 1.5 s of real time, 0.75 s of game time
  EXPECT_THAT(heard, IsEmpty());
  // Now 130 frames have passed, about 2.17 s of real time and 1.08 s of game time, which is just
  // past the delay of 1 s.
  Frames(40);
  EXPECT_THAT(heard, ElementsAre("response"));
}

TEST_F(Listeners, ADeliveryScheduledBeforeDisablingStillComesLaterRaisesDoNot) {
  GameEvent channel;
  auto& listener = MakeListener<GameEventListener>("listener", &channel, 1.0f);
  Note(listener, "response");
  channel.Raise();
  driver.RunForGameTime(0.5);
  // Disabling removes the registration at once but leaves the scheduled delivery alone. That one
  // is due at 1.0 s, half a second from here, and the raise below finds no listener.
  listener.SetEnabled(false);
  EXPECT_EQ(channel.ListenerCount(), 0u);
  channel.Raise();
  driver.RunForGameTime(2.0);
  EXPECT_THAT(heard, ElementsAre("response"));
}

TEST_F(Listeners, TheNewestRegistrationIsScheduledFirst) {
  GameEvent channel;
  auto& first = MakeListener<GameEventListener>("first", &channel);
  auto& second = MakeListener<GameEventListener>("second", &channel);
  Note(first, "first");
  Note(second, "second");
  channel.Raise();
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("second", "first"));

  // Disabling and enabling registers the listener anew, which makes it the newest and puts it
  // ahead of "second".
  first.SetEnabled(false);
  first.SetEnabled(true);
  heard.clear();
  channel.Raise();
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("first", "second"));
}

TEST_F(Listeners, WithoutAChannelEnablingAndDisablingTouchNothing) {
  GameEvent bystander;
  // The cast gives the template a channel type to deduce, which a bare nullptr does not have.
  auto& listener = MakeListener<GameEventListener>("listener", static_cast<GameEventBase<>*>(nullptr));
  listener.SetEnabled(false);
  listener.SetEnabled(true);
  EXPECT_EQ(bystander.ListenerCount(), 0u);
  auto& typed = MakeListener<IntGameEventListener>("typed", static_cast<IntGameEvent*>(nullptr));
  typed.SetEnabled(false);
  EXPECT_NO_THROW(typed.Register());
}

TEST_F(Listeners, RegisterMovesTheRegistrationToTheCurrentChannel) {
  GameEvent before, after;
  auto& listener = MakeListener<GameEventListener>("listener", &before);
  Note(listener, "response");
  listener.SetEvent(&after);
  // SetEvent alone does not move an enabled listener; this call drops the old registration and
  // makes the new one, so the listener is never counted on both channels.
  listener.Register();
  EXPECT_EQ(before.ListenerCount(), 0u);
  EXPECT_EQ(after.ListenerCount(), 1u);

  // Changed while disabled: disabling removed it from the old channel, enabling registers anew.
  listener.SetEnabled(false);
  listener.SetEvent(&before);
  listener.SetEnabled(true);
  EXPECT_EQ(after.ListenerCount(), 0u);
  EXPECT_EQ(before.ListenerCount(), 1u);
  before.Raise();
  after.Raise();
  // Both channels were raised, but only `before` has the listener, so exactly one response is
  // expected.
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("response"));
}

TEST_F(Listeners, ADestroyedListenerDropsItsPendingDeliveries) {
  Vector3GameEvent channel;
  auto& listener = MakeListener<Vector3GameEventListener>("listener", &channel, 0.5f);
  Note(listener, "response");
  channel.Raise(Engine::Vector3(1, 2, 3));
  // Destroyed while the delivery is still waiting. The run of 1 s goes well past its due time of
  // 0.5 s, so a surviving delivery would have been heard.
  Engine::Destroy(listener.GetSceneObject());
  driver.RunForGameTime(1.0);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_EQ(channel.TypedListenerCount(), 0u) << "destruction disables it first";
  EXPECT_NO_THROW(channel.Raise(Engine::Vector3(0.0f)));
}

// Payloads wait in reused slots: a response that raises the channel again, while other
// deliveries still wait, must not disturb their payloads, and the new raise comes a frame later.
TEST_F(Listeners, AResponseThatRaisesAgainKeepsEveryPayloadApart) {
  IntGameEvent channel;
  auto& listener = MakeListener<IntGameEventListener>("listener", &channel);
  Note(listener, "heard");
  // Values below 10 are raised again ten times as large: 1, 2 and 3 become 10, 20 and 30, which
  // are not raised again. The first of these raises happens while 2 and 3 still wait.
  listener.response.AddListener(Engine::Callback<std::int32_t>([&channel](std::int32_t value) {
    if (value < 10) channel.Raise(value * 10);
  }));
  channel.Raise(1);
  channel.Raise(2);
  channel.Raise(3);
  Frames(1);
  // With one listener the deliveries keep the order of the raises. Newest first applies between
  // listeners, not between raises.
  EXPECT_THAT(heard, ElementsAre("heard(1)", "heard(2)", "heard(3)"));
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("heard(1)", "heard(2)", "heard(3)", "heard(10)", "heard(20)", "heard(30)"));
}

TEST_F(Listeners, AFailingResponseDoesNotInterruptTheRaise) {
  GameEvent channel;
  auto& failing = MakeListener<GameEventListener>("failing", &channel);
  failing.Response()->AddListener(Engine::Callback<>([] { throw std::runtime_error("response failed"); }));
  Note(MakeListener<GameEventListener>("calm", &channel), "calm");
  // Added behind the throwing callback on the same listener, so it shows that the exception ends
  // that listener's response.
  Note(failing, "after failure");
  int callbacks = 0;
  channel.AddListener(Engine::Callback<>([&] { ++callbacks; }));
  Engine::LogCapture capture;
  // No response runs inside the raise, so nothing can throw here. The plain callback on the
  // channel does run at once and is counted.
  EXPECT_NO_THROW(channel.Raise());
  EXPECT_EQ(callbacks, 1);
  Frames(1);
  // "calm" registered last and is delivered first, so it is heard before the other listener fails.
  // The failure ends up in the log and does not leave the frame.
  EXPECT_THAT(heard, ElementsAre("calm"));
  EXPECT_TRUE(capture.Contains("response failed"));
}

TEST_F(Listeners, ABaseResponseSetByCodeRunsBeforeTheTypedOne) {
  IntGameEvent channel;
  auto& listener = MakeListener<IntGameEventListener>("listener", &channel);
  EXPECT_EQ(listener.Response(), nullptr) << "nothing authors the base response";
  // The base response is null until it is set, so an empty one has to be put in place before a
  // callback can be added to it.
  listener.SetResponse({});
  listener.Response()->AddListener(
      Engine::Callback<std::int32_t>([this](std::int32_t value) { Heard("base(" + ToText(value) + ")"); }));
  Note(listener, "typed");
  channel.Raise(3);
  Frames(1);
  EXPECT_THAT(heard, ElementsAre("base(3)", "typed(3)"));
}

}  // namespace
