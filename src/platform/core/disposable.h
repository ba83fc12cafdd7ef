#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Engine {

class SceneObject;
class CompositeDisposable;

// Something that can be ended once: a subscription, a timer, a registration.
class IDisposable {
public:
  virtual ~IDisposable() = default;
  // Ends it; calling again does nothing.
  virtual void Dispose() = 0;
  virtual bool IsDisposed() const = 0;
};

// A shared handle to a disposable. Copies refer to the same thing, so disposing any copy ends it
// for all. An empty handle is already disposed.
class Disposable {
public:
  Disposable() = default;
  explicit Disposable(std::shared_ptr<IDisposable> target) : _target(std::move(target)) {}

  // Runs the action on the first Dispose.
  static Disposable FromAction(std::function<void()> action);

  void Dispose() const {
    if (_target) _target->Dispose();
  }
  bool IsDisposed() const { return !_target || _target->IsDisposed(); }
  explicit operator bool() const { return _target != nullptr; }

  // Ties this handle to a scene object's lifetime: disposed when the object is destroyed.
  const Disposable& AddTo(SceneObject& owner) const;
  // Puts this handle into a composite: disposed with it.
  const Disposable& AddTo(CompositeDisposable& composite) const;

private:
  std::shared_ptr<IDisposable> _target;
};

// Disposes several handles at once. A handle added after the composite was disposed is disposed
// at once.
class CompositeDisposable final : public IDisposable {
public:
  CompositeDisposable() = default;
  CompositeDisposable(const CompositeDisposable&) = delete;
  CompositeDisposable& operator=(const CompositeDisposable&) = delete;
  ~CompositeDisposable() override = default;

  void Add(Disposable handle);
  // Disposes every handle in the order they were added and stays disposed.
  void Dispose() override;
  bool IsDisposed() const override { return _disposed; }
  // Disposes the current handles but accepts new ones afterwards.
  void Clear();
  // Handles held, including ones that ended on their own and were not yet dropped.
  std::size_t Count() const { return _items.size(); }

private:
  std::vector<Disposable> _items;
  // Size at which handles that ended on their own are dropped, so a long-lived owner of many
  // short timers does not keep them all.
  std::size_t _pruneAt = 32;
  bool _disposed = false;
};

}  // namespace Engine
