// Owned calls (the allocation-free timed calls the listener components schedule) keep the timers'
// rules: the first later frame whose game time reaches the due time, by due time and then in
// scheduling order among each other and among the timers, never inside the call that scheduled
// them, and never once their owner is gone.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/rx/scheduler.h"
#include "platform/rx/sources.h"
#include "support/runtime_fixture.h"

using ::testing::ElementsAre;
using namespace Engine;
using namespace Engine::Rx;

namespace {

class OwnedCalls;

// What each scheduled call or timer was, for working out when it should have run.
struct Scheduled {
  std::uint32_t id = 0;
  std::int64_t frame = 0;  // scheduled in
  double due = 0.0;
  bool timer = false;
  bool dropped = false;  // disposed, or its owner destroyed
  std::int64_t ranIn = -1;
};

class Owner final : public Object {
public:
  explicit Owner(OwnedCalls& owningTest) : test(owningTest) {}
  static void Ran(Object& owner, std::uint32_t id);
  OwnedCalls& test;
};

class OwnedCalls : public TestSupport::RuntimeTest {
public:
  void Ran(std::uint32_t id) {
    scheduled[id].ranIn = Time::FrameCount();
    ranOrder.push_back(id);
    if (onRun) onRun(id);
  }

protected:
  // Schedules an owned call (or, with `timer`, a reactive timer) of `seconds` and notes it.
  std::uint32_t Schedule(double seconds, bool timer, Owner* owner) {
    const auto id = static_cast<std::uint32_t>(scheduled.size());
    Scheduled entry{id, Time::FrameCount(), Time::GameTime() + std::max(seconds, 0.0), timer};
    scheduled.push_back(entry);
    if (timer) {
      handles.push_back(Timer(seconds).Subscribe([this, id](const Unit&) { Ran(id); }));
      timerHandle.push_back(handles.size() - 1);
    } else {
      Scheduler::Current().Schedule(seconds, *owner, &Owner::Ran, id);
      timerHandle.push_back(SIZE_MAX);
    }
    ownerOf.push_back(owner);
    return id;
  }

  // The order the rules give: each in the first frame after its own whose game time (within the
  // scheduler's microsecond) reaches its due time, and within a frame by due time, then by id.
  std::vector<std::uint32_t> Expected() const {
    std::vector<std::pair<std::int64_t, const Scheduled*>> due;
    for (const Scheduled& entry : scheduled) {
      if (entry.dropped) continue;
      for (std::int64_t frame = entry.frame + 1; frame < static_cast<std::int64_t>(gameTimeOf.size()); ++frame) {
        if (gameTimeOf[static_cast<std::size_t>(frame)] + 1e-6 >= entry.due) {
          due.emplace_back(frame, &entry);
          break;
        }
      }
    }
    std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      if (a.second->due != b.second->due) return a.second->due < b.second->due;
      return a.second->id < b.second->id;
    });
    std::vector<std::uint32_t> order;
    for (const auto& [frame, entry] : due) order.push_back(entry->id);
    return order;
  }

  void Frame() {
    driver.RunFrames(1);
    gameTimeOf.resize(static_cast<std::size_t>(Time::FrameCount()) + 1);
    gameTimeOf[static_cast<std::size_t>(Time::FrameCount())] = Time::GameTime();
  }

  std::vector<Scheduled> scheduled;
  std::vector<std::size_t> timerHandle;
  std::vector<Owner*> ownerOf;
  std::vector<Disposable> handles;
  std::vector<std::uint32_t> ranOrder;
  std::vector<double> gameTimeOf{0.0};
  std::function<void(std::uint32_t)> onRun;
};

void Owner::Ran(Object& owner, std::uint32_t id) { static_cast<Owner&>(owner).test.Ran(id); }

TEST_F(OwnedCalls, MixedWithTimersTheyRunByDueTimeThenSchedulingOrder) {
  Owner owner(*this);
  std::vector<std::string> order;
  onRun = [&](std::uint32_t id) { order.push_back((scheduled[id].timer ? "timer" : "call") + std::to_string(id)); };
  Frame();
  Schedule(0.05, false, &owner);  // 0
  Schedule(0.05, true, &owner);   // 1
  Schedule(0.02, false, &owner);  // 2
  Schedule(0.0, true, &owner);    // 3
  Schedule(0.05, false, &owner);  // 4
  Schedule(0.02, true, &owner);   // 5
  Schedule(0.0, false, &owner);   // 6
  runtime.Frame(0.1);
  EXPECT_THAT(order, ElementsAre("timer3", "call6", "call2", "timer5", "call0", "timer1", "call4"));
}

TEST_F(OwnedCalls, OneScheduledFromARunningCallWaitsForTheNextFrame) {
  Owner owner(*this);
  Frame();
  onRun = [&](std::uint32_t id) {
    if (id == 0) Schedule(0.0, false, &owner);
  };
  Schedule(0.0, false, &owner);
  Frame();
  EXPECT_EQ(scheduled[0].ranIn, 2);
  EXPECT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(scheduled[1].ranIn, -1);
  Frame();
  EXPECT_EQ(scheduled[1].ranIn, 3);
}

TEST_F(OwnedCalls, ThoseOfADestroyedOwnerNeverRun) {
  auto gone = std::make_unique<Owner>(*this);
  Owner stays(*this);
  Schedule(0.0, false, gone.get());
  Schedule(0.5, false, gone.get());
  Schedule(0.5, false, &stays);
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 3u);
  gone.reset();
  driver.RunForGameTime(1.0);
  EXPECT_THAT(ranOrder, ElementsAre(2u));
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

// Many delays (more than get a lane of their own), many calls of one delay (more than a lane's
// first room), timers disposed and owners destroyed on the way, slow motion, and calls scheduled
// between frames and from inside running ones: the order is always the one the rules give.
TEST_F(OwnedCalls, AnyMixRunsInTheOrderTheRulesGive) {
  std::mt19937 random(11);
  std::vector<std::unique_ptr<Owner>> owners;
  for (int i = 0; i < 6; ++i) owners.push_back(std::make_unique<Owner>(*this));
  const double delays[] = {0.0, 0.0, 1.0 / 60.0, 0.05, 0.1, 0.1, 0.25, 0.5, 0.5, 0.7, 0.9, 1.1, 1.3, 0.333, 0.123, -1.0};
  auto pick = [&](auto& values) { return values[random() % std::size(values)]; };
  auto scheduleSome = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Owner* owner = owners[random() % owners.size()].get();
      Schedule(pick(delays), random() % 4 == 0, owner);
    }
  };
  bool scheduling = true;
  onRun = [&](std::uint32_t id) {
    if (scheduling && id % 7 == 0) scheduleSome(2);
  };
  for (int i = 0; i < 300; ++i) Schedule(0.1, false, owners[0].get());
  for (int frame = 0; frame < 150; ++frame) {
    scheduleSome(static_cast<int>(random() % 12));
    if (frame == 40) runtime.GetClock().timeScale = 0.3;
    if (frame == 80) runtime.GetClock().timeScale = 1.0;
    if (frame % 25 == 10) {
      // A disposed timer and every call of a destroyed owner are dropped.
      const std::size_t victim = random() % owners.size();
      for (Scheduled& entry : scheduled) {
        if (!entry.timer && ownerOf[entry.id] == owners[victim].get() && entry.ranIn < 0) entry.dropped = true;
      }
      owners[victim] = std::make_unique<Owner>(*this);
      for (Scheduled& entry : scheduled) {
        if (entry.timer && entry.ranIn < 0 && entry.id % 5 == 0) {
          handles[timerHandle[entry.id]].Dispose();
          entry.dropped = true;
        }
      }
    }
    Frame();
  }
  // Long enough for the longest delay to come due.
  scheduling = false;
  for (int frame = 0; frame < 120; ++frame) Frame();
  EXPECT_GT(ranOrder.size(), 1000u);
  EXPECT_EQ(ranOrder, Expected());
  EXPECT_EQ(Scheduler::Current().PendingTimers(), 0u);
}

}  // namespace
