/*
 * Steps a value watch through frames and checks what it reports and when it reads. WatchPurse logs
 * each report into seen as value@frame, and completion as "ended@frame", so one list shows both
 * content and timing. Purse counts its reads, which lets tests also pin how often the getter ran.
 */
#include "platform/rx/value_watch.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/rx/sources.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace Engine;
using namespace Engine::Rx;
using TestSupport::RuntimeTest;

namespace {

// A coin counter's source: a value that game code changes during Update.
class Purse final : public Component {
public:
  int coins = 0;
  int reads = 0;
  std::function<void()> inUpdate;
  int Read() {
    ++reads;
    return coins;
  }
  void Update() override {
    if (inUpdate) inUpdate();
  }
};

class ValueWatch : public RuntimeTest {
protected:
  ValueWatch() : purse(scene.CreateObject("Purse").AddComponent<Purse>()) {}

  Disposable WatchPurse() {
    Purse* watched = &purse;
    return ObserveEveryValueChanged(Ref<Object>(purse), [watched] { return watched->Read(); })
        .Subscribe(
            [this](const int& coins) {
              seen.push_back(std::to_string(coins) + "@" + std::to_string(Time::FrameCount()));
            },
            nullptr, [this] { seen.push_back("ended@" + std::to_string(Time::FrameCount())); });
  }

  Purse& purse;
  std::vector<std::string> seen;
};

TEST_F(ValueWatch, ReportsTheFirstValueThenOnlyChangesOncePerFrame) {
  purse.coins = 5;
  Disposable handle = WatchPurse();
  EXPECT_THAT(seen, IsEmpty());
  Frames(2);
  purse.coins = 6;
  purse.coins = 7;
  Frames(1);
  // Changed and changed back between two checks: nothing to report.
  purse.coins = 9;
  purse.coins = 7;
  Frames(2);
  purse.coins = 8;
  Frames(1);
  EXPECT_THAT(seen, ElementsAre("5@1", "7@3", "8@6"));
  // One read in each of frames 1 to 6: subscribing reads nothing, and the 9 set back to 7 is never
  // read.
  EXPECT_EQ(purse.reads, 6);
}

TEST_F(ValueWatch, SeesWhatThisFramesUpdateTimersAndTicksChanged) {
  Disposable handle = WatchPurse();
  purse.inUpdate = [this] {
    if (Time::FrameCount() == 2) purse.coins = 1;
  };
  Disposable timer = Timer(0.04).Subscribe([this](const Unit&) { purse.coins = 2; });
  Disposable ticks = EveryUpdate().Subscribe([this](const std::int64_t& frame) {
    if (frame == 4) purse.coins = 3;
  });
  Frames(5);
  // Frames 2, 3 and 4 each change the value by another route and report it in that same frame, so
  // the check must run after Update, timers and ticks.
  EXPECT_THAT(seen, ElementsAre("0@1", "1@2", "2@3", "3@4"));
}

TEST_F(ValueWatch, EndsWhenTheOwnerIsDestroyedWithoutReadingItAgain) {
  Disposable handle = WatchPurse();
  Frames(1);
  Destroy(purse.GetSceneObject());
  // The getter would read a destroyed component if the watch did not check its owner first.
  Frames(3);
  // Destroy does not end the watch at once: frame 2 passes without an entry and the end arrives in
  // frame 3.
  EXPECT_THAT(seen, ElementsAre("0@1", "ended@3"));
  EXPECT_TRUE(handle.IsDisposed());
}

TEST_F(ValueWatch, EndsWhenItsLivenessCheckFails) {
  bool alive = true;
  int value = 3;
  std::vector<int> values;
  bool ended = false;
  Disposable handle = ObserveEveryValueChanged([&] { return alive; }, [&] { return value; })
                          .Subscribe([&](const int& v) { values.push_back(v); }, nullptr, [&] { ended = true; });
  Frames(1);
  alive = false;
  // Changed together with the failing check, so a reported 4 would mean the getter ran before
  // liveness was tested.
  value = 4;
  Frames(1);
  EXPECT_THAT(values, ElementsAre(3));
  EXPECT_TRUE(ended);
}

TEST_F(ValueWatch, DisposedWatchStopsReading) {
  Disposable handle = WatchPurse();
  Frames(2);
  handle.Dispose();
  purse.coins = 4;
  Frames(2);
  EXPECT_THAT(seen, ElementsAre("0@1"));
  // One read each for frames 1 and 2; the two frames after Dispose add none.
  EXPECT_EQ(purse.reads, 2);
}

}  // namespace
