#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/event.h"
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
  // Runs the work in every reactive tick until the handle is disposed, starting with the next
  // run of that phase. A failure is reported and does not stop it.
  Disposable EveryFrame(FramePhase phase, std::function<void()> work);

  // Timers scheduled and neither fired nor disposed.
  std::size_t PendingTimers() const { return _heap.size() - _cancelledInHeap; }

private:
  struct Timer;
  class TimerHandle;
  struct Slot {
    double due = 0.0;
    std::uint64_t sequence = 0;
    std::int64_t frame = 0;  // the frame it was scheduled in
    std::shared_ptr<Timer> timer;
  };
  static bool Later(const Slot& a, const Slot& b);

  void Tick();
  void RunDueTimers();
  void DropCancelled();
  void TimerCancelled() { ++_cancelledInHeap; }

  Runtime& _runtime;
  std::vector<Slot> _heap;  // a min-heap on (due, sequence)
  std::vector<Slot> _heldBack;
  std::uint64_t _nextSequence = 0;
  std::size_t _cancelledInHeap = 0;
  Event<> _ticks;
  Event<> _watchers;
};

}  // namespace Engine::Rx
