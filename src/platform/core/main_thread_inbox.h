#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/runtime_module.h"

namespace Engine {

// The way back to the main thread for work finished on another thread at a time nobody can
// foretell (an HTTP response). Any thread posts work together with the object it is for; the
// runtime delivers it in the frame's inbox step (after the scene step, before Start), in posting
// order, and drops it when that object has been destroyed by then. A module of the runtime, made
// on first use. Cuts do not come this way: the slicing service applies each cut at the start of
// the frame after it was asked for, waiting for its worker there, so a run never depends on the
// workers' timing.
//
// Make the Ref on the main thread, when the work is handed to the worker, and give the worker
// the inbox reference and the Ref: a worker must not look objects up itself.
//   Ref<Scoreboard> target = this;
//   MainThreadInbox& inbox = MainThreadInbox::Current();
//   pool.Run([&inbox, target] { auto rows = Fetch(); inbox.Post(target, [target, rows] { target->Show(rows); }); });
class MainThreadInbox final : public RuntimeModule {
public:
  MainThreadInbox() = default;
  MainThreadInbox(const MainThreadInbox&) = delete;
  MainThreadInbox& operator=(const MainThreadInbox&) = delete;

  // The current runtime's inbox; main thread only.
  static MainThreadInbox& Current();

  // Queues work for `target`. It runs on the main thread in the next inbox step, after the work
  // posted before it, unless the target is gone by then (an empty Ref counts as gone). Safe from
  // any thread.
  template <class T>
  void Post(const Ref<T>& target, std::function<void()> work) {
    Enqueue(target.Handle(), true, std::move(work));
  }
  // Queues work that is for no object in particular. Safe from any thread.
  void Post(std::function<void()> work) { Enqueue({}, false, std::move(work)); }

  // The inbox step: runs the work posted before it began, in posting order. Work posted while it
  // runs waits for the next step; work that throws is reported and the rest still runs.
  void Deliver();

  // Work posted and not yet delivered or dropped. Safe from any thread.
  std::size_t Pending() const;

  FrameHookSet Hooks() const override { return {FrameHook::Inbox}; }
  void RunHook(FrameHook) override { Deliver(); }

private:
  struct Item {
    ObjectHandle target;
    bool hasTarget = false;
    std::function<void()> work;
  };

  void Enqueue(ObjectHandle target, bool hasTarget, std::function<void()> work);

  mutable std::mutex _mutex;
  std::vector<Item> _posted;      // guarded by _mutex
  // Set after work is posted, once the poster has let go of _mutex: an inbox step with nothing
  // posted takes no lock, and one with work finds the lock free, so the main thread looking at
  // its inbox every frame never makes a poster wait, nor waits for one.
  std::atomic<bool> _maybePosted{false};
  std::vector<Item> _delivering;  // main thread only; kept to reuse its storage
  bool _inDelivery = false;
};

}  // namespace Engine
