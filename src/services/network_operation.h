#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "platform/core/disposable.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"

namespace GameAssets::Scripts::Network {

// An operation whose results are delivered as a stream: start it with Process, observe it with
// Subscribe (before Process: values go to the subscribers present when they come), release it
// with Dispose. Plain objects, not components. Main thread only.
template <class T>
class NetworkOperation : public Engine::Rx::IObservable<T>, public Engine::IDisposable {
public:
  ~NetworkOperation() override = default;
  NetworkOperation(const NetworkOperation&) = delete;
  NetworkOperation& operator=(const NetworkOperation&) = delete;

  // Starts the operation; each call starts it once more.
  virtual void Process() = 0;

  Engine::Disposable Subscribe(Engine::Rx::ObserverPtr<T> observer) override {
    return requestSubject.Subscribe(std::move(observer));
  }
  Engine::Disposable Subscribe(std::function<void(const T&)> onNext,
                               std::function<void(std::exception_ptr)> onError = nullptr,
                               std::function<void()> onCompleted = nullptr) {
    return requestSubject.Subscribe(std::move(onNext), std::move(onError), std::move(onCompleted));
  }

  // Ends the stream for good: subscribers are dropped and nothing more is delivered, including
  // results of requests still on their way.
  void Dispose() override { requestSubject.Dispose(); }
  bool IsDisposed() const override { return requestSubject.IsDisposed(); }

  virtual std::string ToString() const { return "NetworkOperation"; }

protected:
  NetworkOperation() = default;

  // Delivers the value, then completes.
  void RaiseOnSuccess(const T& data) {
    requestSubject.OnNext(data);
    requestSubject.OnCompleted();
  }
  // Delivers the error; the completion after it has no effect, the stream having ended.
  void RaiseOnFail(std::exception_ptr e) {
    requestSubject.OnError(e);
    requestSubject.OnCompleted();
  }
  // Delivers the value; the stream stays open.
  void RaiseOnNext(const T& data) { requestSubject.OnNext(data); }

  Engine::Rx::Subject<T> requestSubject;
};

}  // namespace GameAssets::Scripts::Network
