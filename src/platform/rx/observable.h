#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/disposable.h"
#include "platform/rx/delay_operator.h"
#include "platform/rx/filter_operators.h"
#include "platform/rx/observer.h"
#include "platform/rx/until_operators.h"

namespace Engine::Rx {

using CompositeDisposable = Engine::CompositeDisposable;

namespace detail {

template <class T, class SubscribeFn>
class CreatedNode final : public IObservable<T> {
public:
  explicit CreatedNode(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}
  Disposable Subscribe(ObserverPtr<T> observer) override { return _subscribe(observer); }

private:
  SubscribeFn _subscribe;
};

template <class T>
class NeverNode final : public IObservable<T> {
public:
  Disposable Subscribe(ObserverPtr<T>) override { return {}; }
};

}  // namespace detail

// A stream of T, whatever its source: a subject, a timer, an operator chain. Cheap to copy; copies
// are the same stream. Each Subscribe starts its own subscription (a timer is scheduled per
// subscription, for instance). An empty observable never emits.
template <class T>
class Observable {
public:
  using ValueType = T;

  Observable() = default;
  explicit Observable(std::shared_ptr<IObservable<T>> source) : _source(std::move(source)) {}

  // A stream whose subscribe step is `subscribe(const ObserverPtr<T>&) -> Disposable`.
  template <class SubscribeFn>
  static Observable Create(SubscribeFn subscribe) {
    return Observable(std::make_shared<detail::CreatedNode<T, SubscribeFn>>(std::move(subscribe)));
  }

  // Subscribes a hand-written observer as is; it has to keep the stream's grammar itself.
  Disposable Subscribe(ObserverPtr<T> observer) const { return Node()->Subscribe(std::move(observer)); }

  // The handlers are called until the handle is disposed or the stream ends. An error with no
  // error handler is written to the engine diagnostics.
  Disposable Subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError = nullptr,
                       std::function<void()> onCompleted = nullptr) const {
    auto observer =
        std::make_shared<detail::LambdaObserver<T>>(std::move(onNext), std::move(onError), std::move(onCompleted));
    observer->SetUpstream(Node()->Subscribe(observer));
    return Disposable(observer);
  }

  // Only the values for which `predicate(value)` is true.
  template <class Predicate>
  Observable<T> Where(Predicate predicate) const {
    return Observable<T>(std::make_shared<detail::WhereNode<T, Predicate>>(Node(), std::move(predicate)));
  }

  // Each value mapped through `selector(value)`.
  template <class Selector, class R = std::decay_t<std::invoke_result_t<Selector&, const T&>>>
  Observable<R> Select(Selector selector) const {
    return Observable<R>(std::make_shared<detail::SelectNode<T, R, Selector>>(Node(), std::move(selector)));
  }

  // The first `count` values, then completion.
  Observable<T> Take(int count) const { return Observable<T>(std::make_shared<detail::TakeNode<T>>(Node(), count)); }

  // Each value `seconds` of game time after it arrived, on the frame loop's reactive tick (see
  // Scheduler for the exact frame); completion after the last value. Errors are not delayed.
  Observable<T> Delay(double seconds) const {
    return Observable<T>(std::make_shared<detail::DelayNode<T>>(Node(), seconds));
  }

  // Drops values until `other` gives its first value, then passes them all.
  template <class U>
  Observable<T> SkipUntil(const Observable<U>& other) const {
    return Observable<T>(std::make_shared<detail::UntilNode<T, U, detail::UntilKind::Skip>>(Node(), other.Node()));
  }

  // Passes values until `other` gives its first value, then completes.
  template <class U>
  Observable<T> TakeUntil(const Observable<U>& other) const {
    return Observable<T>(std::make_shared<detail::UntilNode<T, U, detail::UntilKind::Take>>(Node(), other.Node()));
  }

  std::shared_ptr<IObservable<T>> Node() const {
    if (_source) return _source;
    static const auto never = std::make_shared<detail::NeverNode<T>>();
    return never;
  }

private:
  std::shared_ptr<IObservable<T>> _source;
};

}  // namespace Engine::Rx
