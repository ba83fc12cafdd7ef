#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Engine::Net {

// Work that other threads hand to the main thread. Posting is safe from any thread; what was
// posted runs on the main thread in the frame loop's reactive phase, in posting order. The inbox
// of a runtime is closed when that runtime goes: work still queued then, and work posted later,
// is dropped without running.
//
// Kept in this one file so that a runtime-wide inbox can take its place without touching the
// code that posts.
class MainThreadInbox {
public:
  // The inbox of the current runtime, made and hooked into its reactive phase on first use.
  // Main thread only; posting threads keep the shared pointer.
  static std::shared_ptr<MainThreadInbox> Current();

  // Any thread. False when the inbox is closed and the work was dropped.
  bool Post(std::function<void()> work);

  // Main thread: runs the work posted so far; work posted meanwhile waits for the next drain.
  void Drain();
  bool IsClosed() const;
  // Drops what is queued and refuses what comes later; the runtime's hook does it on shutdown.
  void Close();

private:

  mutable std::mutex _mutex;
  std::vector<std::function<void()>> _queue;
  std::vector<std::function<void()>> _running;
  bool _closed = false;
};

}  // namespace Engine::Net
