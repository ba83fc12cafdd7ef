#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/disposable.h"

namespace Engine::Rx {

// Receives a stream's notifications: any number of values, then at most one error or completion,
// after which nothing more arrives. Streams call observers on the main thread only.
template <class T>
class IObserver {
public:
  virtual ~IObserver() = default;
  virtual void OnNext(const T& value) = 0;
  virtual void OnError(std::exception_ptr error) = 0;
  virtual void OnCompleted() = 0;
};

template <class T>
using ObserverPtr = std::shared_ptr<IObserver<T>>;

// Something that can be subscribed to. The returned handle ends the subscription; once it is
// disposed the observer receives nothing more.
template <class T>
class IObservable {
public:
  virtual ~IObservable() = default;
  virtual Disposable Subscribe(ObserverPtr<T> observer) = 0;
};

// Writes an error that reached a subscriber without an error handler to the engine diagnostics.
void ReportUnhandledError(const std::exception_ptr& error);
// The text of an exception_ptr, for diagnostics.
std::string DescribeError(const std::exception_ptr& error);

namespace detail {

// A handle to an operator's sink that does not keep it alive. The sink holds the observer
// downstream and that observer holds this handle, so a strong one would be a cycle. The sources
// upstream hold the sink for as long as they can still deliver to it.
class WeakHandle final : public IDisposable {
public:
  explicit WeakHandle(std::weak_ptr<IDisposable> target) : _target(std::move(target)) {}
  void Dispose() override {
    if (auto target = _target.lock()) target->Dispose();
    _target.reset();
  }
  bool IsDisposed() const override {
    auto target = _target.lock();
    return !target || target->IsDisposed();
  }

private:
  std::weak_ptr<IDisposable> _target;
};

inline Disposable HandleTo(const std::shared_ptr<IDisposable>& sink) {
  return Disposable(std::make_shared<WeakHandle>(sink));
}

// Holds the subscription an operator or subscriber made upstream. The subscribe call may deliver
// a terminal notice before it returns the handle, so a handle set after Dispose is ended at once.
class UpstreamSlot {
public:
  void Set(Disposable handle) {
    if (_disposed) {
      handle.Dispose();
      return;
    }
    _handle = std::move(handle);
  }
  void Dispose() {
    if (_disposed) return;
    _disposed = true;
    Disposable handle = std::move(_handle);
    _handle = Disposable();
    handle.Dispose();
  }
  bool IsDisposed() const { return _disposed; }
  bool HandleDisposed() const { return _disposed || _handle.IsDisposed(); }

private:
  Disposable _handle;
  bool _disposed = false;
};

// The observer behind Subscribe(onNext, onError, onCompleted). It is also the subscription handle,
// and it keeps the stream's grammar for the handlers: nothing after a terminal notice or Dispose.
// Once ended it lets go of the handlers (and what they captured), though the handle lives on in
// the lifetime list it was added to.
template <class T>
class LambdaObserver final : public IObserver<T>, public IDisposable {
public:
  LambdaObserver(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError,
                 std::function<void()> onCompleted)
      : _onNext(std::move(onNext)), _onError(std::move(onError)), _onCompleted(std::move(onCompleted)) {}

  void SetUpstream(Disposable handle) { _upstream.Set(std::move(handle)); }

  void OnNext(const T& value) override {
    if (_stopped || !_onNext) return;
    CallScope scope(*this);
    _onNext(value);
  }
  void OnError(std::exception_ptr error) override {
    if (_stopped) return;
    std::function<void(std::exception_ptr)> onError = std::move(_onError);
    Stop();
    if (onError) {
      onError(error);
    } else {
      ReportUnhandledError(error);
    }
  }
  void OnCompleted() override {
    if (_stopped) return;
    std::function<void()> onCompleted = std::move(_onCompleted);
    Stop();
    if (onCompleted) onCompleted();
  }
  void Dispose() override {
    if (!_stopped) Stop();
  }
  // Also true when the source ended the subscription on its side (a disposed subject, a timer
  // that fired) or never started it.
  bool IsDisposed() const override { return _stopped || _upstream.HandleDisposed(); }

private:
  // Handlers are let go only when none of them is running: one may dispose its own subscription.
  class CallScope {
  public:
    explicit CallScope(LambdaObserver& observer) : _observer(observer) { ++_observer._calls; }
    ~CallScope() {
      if (--_observer._calls == 0 && _observer._stopped) _observer.Release();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

  private:
    LambdaObserver& _observer;
  };

  void Stop() {
    _stopped = true;
    _upstream.Dispose();
    if (_calls == 0) Release();
  }
  void Release() {
    _onNext = nullptr;
    _onError = nullptr;
    _onCompleted = nullptr;
  }

  std::function<void(const T&)> _onNext;
  std::function<void(std::exception_ptr)> _onError;
  std::function<void()> _onCompleted;
  UpstreamSlot _upstream;
  int _calls = 0;
  bool _stopped = false;
};

}  // namespace detail
}  // namespace Engine::Rx
