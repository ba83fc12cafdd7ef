#pragma once

#include <algorithm>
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
  // Handles that outlive the event keep their entries, but not the handlers' captures.
  ~Event() {
    for (auto& entry : _entries) {
      entry->active = false;
      if (_depth == 0) entry->handler = nullptr;
    }
  }

  // A handler's entry is reused once it has gone and nobody holds its handle any more, so an
  // owner that subscribes again each round (a new scene's component) allocates nothing.
  Disposable Subscribe(std::function<void(Args...)> handler) {
    if (_depth == 0) Compact();
    std::shared_ptr<Entry> entry = TakeRetired();
    if (!entry) {
      entry = std::make_shared<Entry>();
      // Room to retire every entry there is, made while allocating anyway, so tidying the list
      // (after a notification) never does.
      const std::size_t total = _entries.size() + _retired.size() + 1;
      if (_retired.capacity() < total) _retired.reserve(std::max(total, 2 * _retired.capacity()));
    }
    entry->handler = std::move(handler);
    _entries.push_back(entry);
    return Disposable(std::shared_ptr<IDisposable>(std::move(entry)));
  }

  // Makes entries for `count` handlers ahead, so that up to that many at once (counting those
  // gone whose handles are still held) subscribe without allocating.
  void ReserveHandlers(std::size_t count) {
    _entries.reserve(count);
    _retired.reserve(count);
    while (_retired.size() < count) _retired.push_back(std::make_shared<Entry>());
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
    if (_depth == 0) Compact();
  }

  // No handler was ever added, or the list was tidied since the last one went.
  bool Empty() const { return _entries.empty(); }

  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& entry : _entries) n += entry->active ? 1 : 0;
    return n;
  }

private:
  // Both the handler and its subscription handle: disposing the handle switches the entry off.
  struct Entry final : IDisposable {
    std::function<void(Args...)> handler;
    bool active = true;
    bool disposed = false;
    void Dispose() override {
      disposed = true;
      active = false;
    }
    bool IsDisposed() const override { return disposed; }
  };

  // Outside notifications only: entries that went leave the list, and their handlers (with what
  // they captured) are let go.
  void Compact() {
    for (auto& entry : _entries) {
      if (entry->active) continue;
      entry->handler = nullptr;
      _retired.push_back(std::move(entry));
    }
    std::erase(_entries, nullptr);
  }

  // An entry that went and whose handle is no longer held anywhere, made ready for a new handler.
  std::shared_ptr<Entry> TakeRetired() {
    for (std::size_t i = 0; i < _retired.size(); ++i) {
      if (_retired[i].use_count() != 1) continue;
      std::shared_ptr<Entry> entry = std::move(_retired[i]);
      _retired[i] = std::move(_retired.back());
      _retired.pop_back();
      entry->active = true;
      entry->disposed = false;
      return entry;
    }
    return nullptr;
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  // Entries that went, kept until their handles are let go so they can be used again.
  std::vector<std::shared_ptr<Entry>> _retired;
  int _depth = 0;
};

}  // namespace Engine
