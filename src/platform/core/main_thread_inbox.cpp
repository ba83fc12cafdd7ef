/*
 * Hands work from other threads to the main thread. Enqueue adds it to a locked list and then
 * raises a flag; Deliver takes the whole list in one swap and runs it unlocked. An item whose
 * target has died is skipped.
 */
#include "platform/core/main_thread_inbox.h"

#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Engine {

MainThreadInbox& MainThreadInbox::Current() { return Runtime::Current().Module<MainThreadInbox>(); }

void MainThreadInbox::Enqueue(ObjectHandle target, bool hasTarget, std::function<void()> work) {
  {
    std::lock_guard lock(_mutex);
    _posted.push_back({target, hasTarget, std::move(work)});
  }
  _maybePosted.store(true);
}

std::size_t MainThreadInbox::Pending() const {
  std::lock_guard lock(_mutex);
  return _posted.size();
}

void MainThreadInbox::Deliver() {
  // Work that delivers the inbox again from inside finds nothing of its own to do.
  if (_inDelivery || !_maybePosted.exchange(false)) return;
  {
    std::lock_guard lock(_mutex);
    if (_posted.empty()) return;
    _delivering.swap(_posted);
  }
  _inDelivery = true;
  for (Item& item : _delivering) {
    // Checked just before each item, as earlier work may have destroyed the target.
    if (item.hasTarget && !Object::IsAlive(item.target)) continue;
    try {
      item.work();
    } catch (const std::exception& e) {
      Diagnostics::Error(std::string("work posted to the main thread failed: ") + e.what() +
                         "; the rest of the inbox still runs");
    } catch (...) {
      Diagnostics::Error("work posted to the main thread failed; the rest of the inbox still runs");
    }
  }
  _delivering.clear();
  _inDelivery = false;
}

}  // namespace Engine
