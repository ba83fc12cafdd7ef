#include "platform/net/main_thread_inbox.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/rx/observer.h"

namespace Engine::Net {
namespace {

// The runtime's hook owns one of these; destroying the runtime's hooks closes the inbox even
// while posting threads still hold it.
struct Closer {
  std::shared_ptr<MainThreadInbox> inbox;
  ~Closer();
};

std::weak_ptr<MainThreadInbox> g_inbox;

}  // namespace

std::shared_ptr<MainThreadInbox> MainThreadInbox::Current() {
  std::shared_ptr<MainThreadInbox> existing = g_inbox.lock();
  if (existing && !existing->IsClosed()) return existing;
  auto created = std::make_shared<MainThreadInbox>();
  auto closer = std::make_shared<Closer>();
  closer->inbox = created;
  Runtime::Current().AddHook(FrameHook::Reactive, [closer] { closer->inbox->Drain(); });
  g_inbox = created;
  return created;
}

bool MainThreadInbox::Post(std::function<void()> work) {
  {
    std::lock_guard lock(_mutex);
    if (!_closed) {
      _queue.push_back(std::move(work));
      return true;
    }
  }
  // Dropped outside the lock: what the work holds may take time to let go of.
  work = nullptr;
  return false;
}

void MainThreadInbox::Drain() {
  {
    std::lock_guard lock(_mutex);
    if (_queue.empty()) return;
    _running.swap(_queue);
  }
  for (std::function<void()>& work : _running) {
    try {
      work();
    } catch (...) {
      Diagnostics::Error("work handed to the main thread failed: " + Rx::DescribeError(std::current_exception()) +
                         "; the rest still runs");
    }
  }
  _running.clear();
}

bool MainThreadInbox::IsClosed() const {
  std::lock_guard lock(_mutex);
  return _closed;
}

void MainThreadInbox::Close() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(_mutex);
    _closed = true;
    dropped.swap(_queue);
  }
}

namespace {
Closer::~Closer() {
  if (inbox) inbox->Close();
}
}  // namespace

}  // namespace Engine::Net
