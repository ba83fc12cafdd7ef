#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"

namespace Engine {
class Runtime;
}

namespace Engine::Rx {

// The two per-frame lists of the reactive tick, run after the timers that are due.
enum class FramePhase {
  Ticks,     // per-frame streams
  Watchers,  // value watchers, so they see what this frame's ticks and timers changed
};

// Runs timed and per-frame work of the reactive streams in the frame loop's reactive tick, on game
// time. A module of the runtime: one per runtime, made on first use and torn down with it.
//
// A timer of d seconds scheduled in frame f at game time g fires in the reactive tick of the first
// frame after f whose game time is at least g + d. So it never fires inside the call that scheduled
// it, a due time of 0 means the next frame (also when scheduled before this frame's tick), and the
// time scale stretches it. Timers due in the same tick fire by due time, then in scheduling order.
class Scheduler final : public RuntimeModule, public std::enable_shared_from_this<Scheduler> {
public:
  // Made by the runtime (Runtime::Module); handles keep a weak reference to it.
  explicit Scheduler(Runtime& runtime);
  ~Scheduler() override;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The current runtime's scheduler.
  static Scheduler& Current();

  FrameHookSet Hooks() const override { return {FrameHook::Reactive}; }
  void RunHook(FrameHook) override { Tick(); }

  // Runs the action once, delaySeconds of game time from now (see above); negative means 0.
  // Disposing the handle before it fires means it never fires.
  Disposable Schedule(double delaySeconds, std::function<void()> action);
  // The same timing and order without an allocation, for callers that keep their own pending
  // work (the listener components' deliveries): calls `call(owner, item)` when a timer of this
  // delay would fire, in its place among the timers, unless `owner` is gone by then, in which case
  // nothing runs. It has no handle and cannot be cancelled.
  using OwnedCall = void (*)(Object& owner, std::uint32_t item);
  void Schedule(double delaySeconds, const Object& owner, OwnedCall call, std::uint32_t item);
  // Runs the work in every reactive tick until the handle is disposed, starting with the next
  // run of that phase. A failure is reported and does not stop it.
  Disposable EveryFrame(FramePhase phase, std::function<void()> work);

  // Timers and owned calls scheduled and neither run nor disposed.
  std::size_t PendingTimers() const;

private:
  struct Timer;
  class TimerHandle;
  struct Slot {
    double due = 0.0;
    std::uint64_t sequence = 0;
    std::int64_t frame = 0;  // the frame it was scheduled in
    std::shared_ptr<Timer> timer;  // null for an owned call
    OwnedCall call = nullptr;
    ObjectHandle owner;
    std::uint32_t item = 0;
  };
  static bool Later(const Slot& a, const Slot& b) {
    return a.due > b.due || (a.due == b.due && a.sequence > b.sequence);
  }
  static bool Cancelled(const Slot& slot);
  // Owned calls of one delay, in scheduling order, which is their (due, sequence) order too since
  // game time never goes back: a ring that keeps its room, so a steady flow of them costs no
  // allocation and no heap order. Ticks merge the lanes with the heap by (due, sequence).
  struct Lane {
    double delay = 0.0;
    std::vector<Slot> ring;  // its size is a power of two
    std::size_t head = 0;
    std::size_t count = 0;
    bool blocked = false;  // its front was scheduled in this frame, so none of it runs this tick

    Slot& Front() { return ring[head]; }
    const Slot& Back() const { return ring[(head + count - 1) & (ring.size() - 1)]; }
    void PushBack(Slot slot);
    void PopFront();
  };
  Lane* LaneFor(double delay, double due);
  Lane* EarliestDueLane(double limit);
  void Push(Slot slot);
  void Run(Slot& slot);

  void Tick();
  void RunDueTimers();
  void DropCancelled();
  void TimerCancelled() { ++_cancelledInHeap; }

  Runtime& _runtime;
  std::vector<Slot> _heap;  // a min-heap on (due, sequence)
  std::vector<Slot> _heldBack;
  std::vector<Lane> _lanes;
  std::uint64_t _nextSequence = 0;
  std::size_t _cancelledInHeap = 0;
  Event<> _ticks;
  Event<> _watchers;
};

}  // namespace Engine::Rx
