/*
 * Runs a callable at most once behind a shared handle, and ends groups of handles together. A
 * composite sweeps out ended handles as it grows. Once disposed, it ends any handle added later at
 * once.
 */
#include "platform/core/disposable.h"

#include <algorithm>

namespace Engine {
namespace {

class ActionDisposable final : public IDisposable {
public:
  explicit ActionDisposable(std::function<void()> action) : _action(std::move(action)) {}
  void Dispose() override {
    if (_disposed) return;
    _disposed = true;
    // Moved out so that its captures are freed when this call returns, not when the last handle
    // goes.
    auto action = std::move(_action);
    _action = nullptr;
    if (action) action();
  }
  bool IsDisposed() const override { return _disposed; }

private:
  std::function<void()> _action;
  bool _disposed = false;
};

}  // namespace

Disposable Disposable::FromAction(std::function<void()> action) {
  return Disposable(std::make_shared<ActionDisposable>(std::move(action)));
}

void CompositeDisposable::Add(Disposable handle) {
  if (_disposed) {
    handle.Dispose();
    return;
  }
  if (_items.size() >= _pruneAt) {
    std::erase_if(_items, [](const Disposable& item) { return item.IsDisposed(); });
    // With 100 handles left the next sweep waits for 200; with 10 left, for 32.
    _pruneAt = std::max<std::size_t>(32, 2 * _items.size());
  }
  _items.push_back(std::move(handle));
}

void CompositeDisposable::Dispose() {
  if (_disposed) return;
  _disposed = true;
  Clear();
}

void CompositeDisposable::Clear() {
  // A handle's dispose may add to or clear this composite; work on a detached list.
  std::vector<Disposable> items;
  items.swap(_items);
  for (const Disposable& item : items) item.Dispose();
}

}  // namespace Engine
