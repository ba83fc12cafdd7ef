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

Scheduler::Scheduler(Runtime& runtime) : _runtime(runtime) {}

Scheduler::~Scheduler() = default;

Scheduler& Scheduler::Current() { return Runtime::Current().Module<Scheduler>(); }

bool Scheduler::Later(const Slot& a, const Slot& b) {
  return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
}

Disposable Scheduler::Schedule(double delaySeconds, std::function<void()> action) {
  const Clock& clock = _runtime.GetClock();
  // Written so that NaN counts as 0 too.
  const double delay = delaySeconds > 0.0 ? delaySeconds : 0.0;
  auto timer = std::make_shared<Timer>(std::move(action));
  _heap.push_back(Slot{clock.gameTime + delay, _nextSequence++, clock.frameCount, timer});
  std::push_heap(_heap.begin(), _heap.end(), Later);
  return Disposable(std::make_shared<TimerHandle>(timer, weak_from_this()));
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
  // Nothing due is one comparison with the top of the heap, however many timers wait.
  while (!_heap.empty() && _heap.front().due <= clock.gameTime + DueSlack) {
    std::pop_heap(_heap.begin(), _heap.end(), Later);
    Slot slot = std::move(_heap.back());
    _heap.pop_back();
    Timer& timer = *slot.timer;
    if (timer.done) {
      --_cancelledInHeap;
      continue;
    }
    // Scheduled in this frame (due 0, or from an earlier action of this tick): next frame at the
    // earliest.
    if (slot.frame >= clock.frameCount) {
      _heldBack.push_back(std::move(slot));
      continue;
    }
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
  for (Slot& slot : _heldBack) {
    _heap.push_back(std::move(slot));
    std::push_heap(_heap.begin(), _heap.end(), Later);
  }
  _heldBack.clear();
}

void Scheduler::DropCancelled() {
  std::erase_if(_heap, [](const Slot& slot) { return slot.timer->done; });
  std::make_heap(_heap.begin(), _heap.end(), Later);
  _cancelledInHeap = 0;
}

}  // namespace Engine::Rx
