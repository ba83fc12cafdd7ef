#pragma once

#include <algorithm>
#include <cstddef>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rx/observable.h"
#include "platform/rx/observer.h"

namespace Engine::Rx {
namespace detail {

template <class T>
class SubjectCore final : public IObservable<T>,
                          public IObserver<T>,
                          public std::enable_shared_from_this<SubjectCore<T>> {
public:
  Disposable Subscribe(ObserverPtr<T> observer) override {
    if (_disposed) return {};
    if (_error) {
      observer->OnError(_error);
      return {};
    }
    if (_completed) {
      observer->OnCompleted();
      return {};
    }
    auto entry = std::make_shared<Entry>(Entry{std::move(observer), true});
    _entries.push_back(entry);
    return Disposable(std::make_shared<Subscription>(this->weak_from_this(), entry));
  }

  void OnNext(const T& value) override {
    if (Stopped()) return;
    DeliveryScope scope(*this);
    // Subscribers added by this delivery are past `count`; entries stay in place until the
    // outermost delivery ends, so indices hold even when a nested raise runs. Completion and
    // Dispose switch every entry off, which ends the walk.
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& entry = *_entries[i];
      if (entry.active) entry.observer->OnNext(value);
    }
  }

  void OnError(std::exception_ptr error) override {
    if (Stopped()) return;
    _error = error ? error : std::make_exception_ptr(std::runtime_error("stream failed without an error"));
    EndAll([&](IObserver<T>& observer) { observer.OnError(_error); });
  }

  void OnCompleted() override {
    if (Stopped()) return;
    _completed = true;
    EndAll([](IObserver<T>& observer) { observer.OnCompleted(); });
  }

  void Dispose() {
    if (_disposed) return;
    _disposed = true;
    for (auto& entry : _entries) entry->active = false;
    Compact();
  }

  bool Stopped() const { return _disposed || _completed || _error; }
  bool IsDisposed() const { return _disposed; }
  std::size_t ObserverCount() const {
    return static_cast<std::size_t>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) { return entry->active; }));
  }

private:
  struct Entry {
    ObserverPtr<T> observer;
    bool active = true;
  };

  // Weak on both sides: a subscriber's own handle must not keep it (or the subject) alive.
  class Subscription final : public IDisposable {
  public:
    Subscription(std::weak_ptr<SubjectCore> core, std::weak_ptr<Entry> entry)
        : _core(std::move(core)), _entry(std::move(entry)) {}
    void Dispose() override {
      if (_disposed) return;
      _disposed = true;
      std::shared_ptr<Entry> entry = _entry.lock();
      if (!entry || !entry->active) return;
      entry->active = false;
      if (auto core = _core.lock()) core->Compact();
    }
    bool IsDisposed() const override {
      if (_disposed) return true;
      std::shared_ptr<Entry> entry = _entry.lock();
      return !entry || !entry->active;
    }

  private:
    std::weak_ptr<SubjectCore> _core;
    std::weak_ptr<Entry> _entry;
    bool _disposed = false;
  };

  class DeliveryScope {
  public:
    explicit DeliveryScope(SubjectCore& core) : _core(core) { ++_core._depth; }
    ~DeliveryScope() {
      if (--_core._depth == 0) _core.Compact();
    }
    DeliveryScope(const DeliveryScope&) = delete;
    DeliveryScope& operator=(const DeliveryScope&) = delete;

  private:
    SubjectCore& _core;
  };

  template <class Notify>
  void EndAll(Notify notify) {
    DeliveryScope scope(*this);
    const std::size_t count = _entries.size();
    for (std::size_t i = 0; i < count; ++i) {
      Entry& entry = *_entries[i];
      if (!entry.active) continue;
      entry.active = false;
      notify(*entry.observer);
    }
  }

  // Inactive entries are dropped only outside deliveries, where no loop is walking the list.
  void Compact() {
    if (_depth > 0) return;
    std::erase_if(_entries, [](const std::shared_ptr<Entry>& entry) { return !entry->active; });
  }

  std::vector<std::shared_ptr<Entry>> _entries;
  std::exception_ptr _error;
  int _depth = 0;
  bool _completed = false;
  bool _disposed = false;
};

}  // namespace detail

// A multicast stream that code pushes values into. Values go to the current subscribers in the
// order they subscribed. A subscriber added during a delivery does not get that delivery; one
// disposed during a delivery gets nothing from that point on. A subscriber may push into the same
// subject: that nested delivery runs to its end before the outer one goes on.
//
// After OnCompleted or OnError nothing more is delivered, and later subscribers get that terminal
// notice at once. Dispose (or destroying the subject) drops every subscriber; afterwards pushes do
// nothing and Subscribe returns an already disposed handle. A failure in a subscriber reaches the
// caller of OnNext; the subject stays usable.
template <class T>
class Subject {
public:
  Subject() : _core(std::make_shared<detail::SubjectCore<T>>()) {}
  ~Subject() { _core->Dispose(); }
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void OnNext(const T& value) {
    // Held for the delivery: a subscriber may destroy the subject's owner.
    std::shared_ptr<detail::SubjectCore<T>> core = _core;
    core->OnNext(value);
  }
  void OnError(std::exception_ptr error) {
    std::shared_ptr<detail::SubjectCore<T>> core = _core;
    core->OnError(error);
  }
  void OnCompleted() {
    std::shared_ptr<detail::SubjectCore<T>> core = _core;
    core->OnCompleted();
  }
  void Dispose() { _core->Dispose(); }

  Disposable Subscribe(ObserverPtr<T> observer) const { return AsObservable().Subscribe(std::move(observer)); }
  Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError = nullptr,
                       std::function<void()> onCompleted = nullptr) const {
    return AsObservable().Subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
  }

  Observable<T> AsObservable() const { return Observable<T>(_core); }
  operator Observable<T>() const { return AsObservable(); }
  // Pushes whatever another stream gives into this subject.
  ObserverPtr<T> AsObserver() const { return _core; }

  bool HasObservers() const { return _core->ObserverCount() > 0; }
  std::size_t ObserverCount() const { return _core->ObserverCount(); }
  bool IsStopped() const { return _core->Stopped(); }
  bool IsDisposed() const { return _core->IsDisposed(); }

private:
  std::shared_ptr<detail::SubjectCore<T>> _core;
};

}  // namespace Engine::Rx
