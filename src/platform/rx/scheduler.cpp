#include "platform/rx/scheduler.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/rx/observer.h"

namespace Engine::Rx {
namespace {

// A microsecond of slack, so a timer whose due time equals a frame's game time in decimal does not
// slip a frame when the binary sums come out a hair short.
constexpr double DueSlack = 1e-6;
// Cancelled timers stay in the heap until they come due; past this many, and once they are half of
// it, they are swept out.
constexpr std::size_t SweepThreshold = 64;
// Room for this many waiting timers and calls before the heap first grows; it keeps what it grows
// to, so a steady flow of timed work allocates nothing for its slots.
constexpr std::size_t InitialSlots = 256;
// Distinct delays that get a lane of their own; owned calls of further delays go into the heap.
constexpr std::size_t MaxLanes = 8;

void ReportFailure(const char* what) {
  Diagnostics::Error(std::string(what) + " failed: " + DescribeError(std::current_exception()) +
                     "; the rest of the reactive tick still runs");
}

}  // namespace

struct Scheduler::Timer {
  explicit Timer(std::function<void()> work) : action(std::move(work)) {}
  std::function<void()> action;
  bool done = false;  // fired or cancelled
};

class Scheduler::TimerHandle final : public IDisposable {
public:
  TimerHandle(std::weak_ptr<Timer> timer, std::weak_ptr<Scheduler> owner)
      : _timer(std::move(timer)), _owner(std::move(owner)) {}

  void Dispose() override {
    if (_disposed) return;
    _disposed = true;
    std::shared_ptr<Timer> timer = _timer.lock();
    if (!timer || timer->done) return;
    timer->done = true;
    // Release what the action holds now rather than when the slot comes due.
    std::function<void()> action = std::move(timer->action);
    timer->action = nullptr;
    if (auto owner = _owner.lock()) owner->TimerCancelled();
  }

  bool IsDisposed() const override {
    if (_disposed) return true;
    std::shared_ptr<Timer> timer = _timer.lock();
    return !timer || timer->done;
  }

private:
  std::weak_ptr<Timer> _timer;
  std::weak_ptr<Scheduler> _owner;
  bool _disposed = false;
};

Scheduler::Scheduler(Runtime& runtime) : _runtime(runtime) {
  _heap.reserve(InitialSlots);
  _heldBack.reserve(InitialSlots);
  // Blank lanes, each taken by the first delay that finds no lane of its own: made now, so a delay
  // first used mid-play (a listener's delayed response to the end of a level) allocates nothing.
  _lanes.resize(MaxLanes);
  for (Lane& lane : _lanes) lane.ring.resize(InitialSlots);
}

Scheduler::~Scheduler() = default;

Scheduler& Scheduler::Current() { return Runtime::Current().Module<Scheduler>(); }

std::size_t Scheduler::PendingTimers() const {
  std::size_t pending = _heap.size() - _cancelledInHeap;
  for (const Lane& lane : _lanes) pending += lane.count;
  return pending;
}

bool Scheduler::Cancelled(const Slot& slot) { return slot.timer && slot.timer->done; }

Disposable Scheduler::Schedule(double delaySeconds, std::function<void()> action) {
  const Clock& clock = _runtime.GetClock();
  // Written so that NaN counts as 0 too.
  const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
  auto timer = std::make_shared<Timer>(std::move(action));
  Push(Slot{clock.gameTime + delay, _nextSequence++, clock.frameCount, timer, nullptr, {}, 0});
  return Disposable(std::make_shared<TimerHandle>(timer, weak_from_this()));
}

void Scheduler::Schedule(double delaySeconds, const Object& owner, OwnedCall call, std::uint32_t item) {
  const Clock& clock = _runtime.GetClock();
  const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
  Slot slot{clock.gameTime + delay, _nextSequence++, clock.frameCount, nullptr, call, owner.Handle(), item};
  if (Lane* lane = LaneFor(delay, slot.due)) {
    lane->PushBack(std::move(slot));
  } else {
    Push(std::move(slot));
  }
}

void Scheduler::Push(Slot slot) {
  _heap.push_back(std::move(slot));
  std::push_heap(_heap.begin(), _heap.end(), [](const Slot& a, const Slot& b) { return Later(a, b); });
}

Scheduler::Lane* Scheduler::LaneFor(double delay, double due) {
  Lane* empty = nullptr;
  for (Lane& lane : _lanes) {
    // A lane stays in due order only while game time does not go back.
    if (lane.delay == delay) return lane.count == 0 || lane.Back().due <= due ? &lane : nullptr;
    if (!empty && lane.count == 0) empty = &lane;
  }
  if (empty) empty->delay = delay;
  return empty;
}

Scheduler::Lane* Scheduler::EarliestDueLane(double limit) {
  Lane* earliest = nullptr;
  for (Lane& lane : _lanes) {
    if (lane.count == 0 || lane.blocked || lane.Front().due > limit) continue;
    if (!earliest || Later(earliest->Front(), lane.Front())) earliest = &lane;
  }
  return earliest;
}

void Scheduler::Lane::PushBack(Slot slot) {
  if (count == ring.size()) {
    std::vector<Slot> grown(ring.size() * 2);
    for (std::size_t i = 0; i < count; ++i) grown[i] = std::move(ring[(head + i) & (ring.size() - 1)]);
    ring = std::move(grown);
    head = 0;
  }
  ring[(head + count) & (ring.size() - 1)] = std::move(slot);
  ++count;
}

void Scheduler::Lane::PopFront() {
  head = (head + 1) & (ring.size() - 1);
  --count;
}

Disposable Scheduler::EveryFrame(FramePhase phase, std::function<void()> work) {
  Event<>& list = phase == FramePhase::Ticks ? _ticks : _watchers;
  return list.Subscribe([work = std::move(work)] {
    try {
      work();
    } catch (...) {
      ReportFailure("a per-frame stream");
    }
  });
}

void Scheduler::Tick() {
  RunDueTimers();
  _ticks.Invoke();
  _watchers.Invoke();
}

void Scheduler::RunDueTimers() {
  if (_cancelledInHeap > SweepThreshold && _cancelledInHeap * 2 > _heap.size()) DropCancelled();
  const Clock& clock = _runtime.GetClock();
  const double limit = clock.gameTime + DueSlack;
  const auto later = [](const Slot& a, const Slot& b) { return Later(a, b); };
  for (Lane& lane : _lanes) lane.blocked = false;
  // The earliest of the heap's top and the lanes' fronts, each time. Nothing due is one
  // comparison with the top of the heap and one per lane, however many wait.
  while (true) {
    Lane* lane = EarliestDueLane(limit);
    const bool heapDue = !_heap.empty() && _heap.front().due <= limit;
    if (!lane && !heapDue) break;
    if (lane && (!heapDue || Later(_heap.front(), lane->Front()))) {
      // Scheduled in this frame: so is everything behind it in the lane.
      if (lane->Front().frame >= clock.frameCount) {
        lane->blocked = true;
        continue;
      }
      Slot slot = std::move(lane->Front());
      lane->PopFront();
      Run(slot);
      continue;
    }
    std::pop_heap(_heap.begin(), _heap.end(), later);
    Slot slot = std::move(_heap.back());
    _heap.pop_back();
    if (Cancelled(slot)) {
      --_cancelledInHeap;
      continue;
    }
    // Scheduled in this frame (due 0, or from an earlier action of this tick): next frame at the
    // earliest.
    if (slot.frame >= clock.frameCount) {
      _heldBack.push_back(std::move(slot));
      continue;
    }
    Run(slot);
  }
  for (Slot& slot : _heldBack) Push(std::move(slot));
  _heldBack.clear();
}

void Scheduler::Run(Slot& slot) {
  if (!slot.timer) {
    Object* owner = Object::Resolve(slot.owner);
    if (!owner) return;
    try {
      slot.call(*owner, slot.item);
    } catch (...) {
      ReportFailure("a timed delivery");
    }
    return;
  }
  Timer& timer = *slot.timer;
  timer.done = true;
  // Moved out first: the action may dispose its own handle while it runs.
  std::function<void()> action = std::move(timer.action);
  timer.action = nullptr;
  try {
    action();
  } catch (...) {
    ReportFailure("a timed delivery");
  }
}

void Scheduler::DropCancelled() {
  std::erase_if(_heap, Cancelled);
  std::make_heap(_heap.begin(), _heap.end(), [](const Slot& a, const Slot& b) { return Later(a, b); });
  _cancelledInHeap = 0;
}

}  // namespace Engine::Rx
