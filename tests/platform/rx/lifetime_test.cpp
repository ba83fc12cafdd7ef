#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/rx/rx.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using namespace Engine::Rx;
using TestSupport::RuntimeTest;

namespace {

// A component that subscribes the way game components do: handles bound to its scene object,
// handlers that reach into the component.
class Listener final : public Component {
public:
  Listener(Subject<int>& channel, std::vector<std::string>& log) : _channel(channel), _log(log) {}

  void Start() override {
    _channel.Subscribe([this](const int& value) { Note("got " + std::to_string(value)); }).AddTo(GetSceneObject());
    Timer(0.1).Subscribe([this](const Unit&) { Note("timer"); }).AddTo(GetSceneObject());
    _channel.AsObservable()
        .Delay(0.1)
        .Subscribe([this](const int& value) { Note("late " + std::to_string(value)); })
        .AddTo(GetSceneObject());
  }
  void OnDisable() override {
    // Subscriptions are gone before OnDisable: this raise must not come back here.
    _channel.OnNext(-1);
  }

private:
  void Note(const std::string& what) { _log.push_back(what + "@" + std::to_string(Time::FrameCount())); }

  Subject<int>& _channel;
  std::vector<std::string>& _log;
};

// Raises the channel in its Update.
class Raiser final : public Component {
public:
  explicit Raiser(Subject<int>& channel) : _channel(channel) {}
  void Update() override { _channel.OnNext(static_cast<int>(Time::FrameCount())); }

private:
  Subject<int>& _channel;
};

class LifetimeBinding : public RuntimeTest {
protected:
  std::vector<std::string> log;
  Subject<int> channel;
};

TEST_F(LifetimeBinding, SubscriptionsEndWhenTheObjectIsDestroyedAtTheEndOfTheFrame) {
  SceneObject& owner = scene.CreateObject("Owner");
  owner.AddComponent<Listener>(channel, log);
  Frames(1);  // Start subscribes; the timer is due in frame 7
  scene.CreateObject("Raiser").AddComponent<Raiser>(channel);
  Frames(2);
  // The object lives, and hears frame 4's raise, until the end of frame 4. Its timer and the
  // delayed raises (due from frame 8) never come, nor does the raise from its own OnDisable.
  Destroy(owner);
  Frames(10);
  EXPECT_THAT(log, ElementsAre("got 2@2", "got 3@3", "got 4@4"));
  EXPECT_EQ(channel.ObserverCount(), 0u);
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

TEST_F(LifetimeBinding, TimersAndDelaysBoundToADestroyedObjectNeverFire) {
  SceneObject& owner = scene.CreateObject("Owner");
  owner.AddComponent<Listener>(channel, log);
  Frames(1);
  channel.OnNext(7);
  Frames(2);
  Destroy(owner);
  Frames(10);
  EXPECT_THAT(log, ElementsAre("got 7@1"));
}

}  // namespace
