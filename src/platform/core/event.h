#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/disposable.h"

namespace Engine {

// A plain multicast notification for engine events (scene loaded, operation completed).
// Handlers run in subscription order. Unsubscribing during a notification takes effect at once;
// a handler added during a notification first runs on the next one.
template <class... Args>
class Event {
public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() {
    for (auto& entry : _entries) entry->active = false;
  }

  Disposable Subscribe(std::function<void(Args...)> handler) {
    auto entry = std::make_shared<Entry>();
    entry->handler = std::move(handler);
    _entries.push_back(entry);
    std::weak_ptr<Entry> weak = entry;
    return Disposable::FromAction([weak] {
      if (auto e = weak.lock()) e->active = false;
    });
  }

  void Invoke(Args... args) {
    // The guard keeps the depth right when a handler throws, so the list is still tidied.
    struct Depth {
      Event& event;
      explicit Depth(Event& e) : event(e) { ++event._depth; }
      ~Depth() {
        if (--event._depth == 0) event.Compact();
      }
    } depth(*this);
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      // Hold the entry: a handler may unsubscribe itself.
      std::shared_ptr<Entry> entry = _entries[i];
      if (entry->active) entry->handler(args...);
    }
  }

  // Drops every handler; one running now finishes.
  void Clear() {
    for (auto& entry : _entries) entry->active = false;
    if (_depth == 0) _entries.clear();
  }

  // No handler was ever added, or the list was tidied since the last one went.
  bool Empty() const { return _entries.empty(); }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : _entries) n += entry->active ? 1 : 0;
    return n;
  }

private:
  struct Entry {
    std::function<void(Args...)> handler;
    bool active = true;
  };

  void Compact() {
    std::erase_if(_entries, [](const std::shared_ptr<Entry>& e) { return !e->active; });
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  int _depth = 0;
};

}  // namespace Engine
