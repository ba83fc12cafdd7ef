/*
 * Builds stream nodes that wrap a source and put a fresh observer between it and each subscriber.
 * Where and Select pass notices straight through and return the source's own handle, so ending the
 * stream is left to the source. Take can end early, so its sink holds the upstream subscription
 * and uses that slot's disposed flag as its own finished state.
 */
#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/rx/observer.h"

// Stateless or counting operators: Where, Select, Take. Reached through Observable<T>.
namespace Engine::Rx::detail {

template <class T, class Predicate>
class WhereNode final : public IObservable<T> {
public:
  WhereNode(std::shared_ptr<IObservable<T>> source, Predicate predicate)
      : _source(std::move(source)), _predicate(std::move(predicate)) {}

  Disposable Subscribe(ObserverPtr<T> observer) override {
    // The predicate is copied for each subscription, so state it holds by value is not shared
    // between subscribers. An exception it throws goes up to the caller of OnNext and is not
    // turned into OnError.
    return _source->Subscribe(std::make_shared<Filter>(std::move(observer), _predicate));
  }

private:
  class Filter final : public IObserver<T> {
  public:
    Filter(ObserverPtr<T> down, Predicate predicate) : _down(std::move(down)), _predicate(std::move(predicate)) {}
    void OnNext(const T& value) override {
      if (_predicate(value)) _down->OnNext(value);
    }
    void OnError(std::exception_ptr error) override { _down->OnError(error); }
    void OnCompleted() override { _down->OnCompleted(); }

  private:
    ObserverPtr<T> _down;
    Predicate _predicate;
  };

  std::shared_ptr<IObservable<T>> _source;
  Predicate _predicate;
};

template <class T, class R, class Selector>
class SelectNode final : public IObservable<R> {
public:
  SelectNode(std::shared_ptr<IObservable<T>> source, Selector selector)
      : _source(std::move(source)), _selector(std::move(selector)) {}

  Disposable Subscribe(ObserverPtr<R> observer) override {
    return _source->Subscribe(std::make_shared<Map>(std::move(observer), _selector));
  }

private:
  class Map final : public IObserver<T> {
  public:
    Map(ObserverPtr<R> down, Selector selector) : _down(std::move(down)), _selector(std::move(selector)) {}
    // A selector returning by value yields a temporary that lives only until the downstream OnNext
    // returns.
    void OnNext(const T& value) override { _down->OnNext(_selector(value)); }
    void OnError(std::exception_ptr error) override { _down->OnError(error); }
    void OnCompleted() override { _down->OnCompleted(); }

  private:
    ObserverPtr<R> _down;
    Selector _selector;
  };

  std::shared_ptr<IObservable<T>> _source;
  Selector _selector;
};

template <class T>
class TakeNode final : public IObservable<T> {
public:
  TakeNode(std::shared_ptr<IObservable<T>> source, int count) : _source(std::move(source)), _count(count) {}

  Disposable Subscribe(ObserverPtr<T> observer) override {
    // Completes without subscribing to the source, which also means a sink's _remaining starts at
    // 1 or more.
    if (_count <= 0) {
      observer->OnCompleted();
      return {};
    }
    auto sink = std::make_shared<Sink>(std::move(observer), _count);
    // The source may deliver values while Subscribe is still running. If those already use up the
    // count, the slot is disposed and Set ends the late handle at once.
    sink->upstream.Set(_source->Subscribe(sink));
    return HandleTo(sink);
  }

private:
  class Sink final : public IObserver<T>, public IDisposable {
  public:
    Sink(ObserverPtr<T> down, int count) : _down(std::move(down)), _remaining(count) {}

    void OnNext(const T& value) override {
      if (upstream.IsDisposed()) return;
      const bool last = --_remaining == 0;
      // Upstream ends before the last value is handed on, so a value the handler triggers in turn
      // is dropped by the check above. With a count of 2, the first value leaves 1 and passes; the
      // second leaves 0, ends upstream, passes and completes.
      if (last) upstream.Dispose();
      _down->OnNext(value);
      if (last) _down->OnCompleted();
    }
    void OnError(std::exception_ptr error) override {
      if (upstream.IsDisposed()) return;
      upstream.Dispose();
      _down->OnError(error);
    }
    void OnCompleted() override {
      if (upstream.IsDisposed()) return;
      upstream.Dispose();
      _down->OnCompleted();
    }
    void Dispose() override { upstream.Dispose(); }
    bool IsDisposed() const override { return upstream.IsDisposed(); }

    UpstreamSlot upstream;

  private:
    ObserverPtr<T> _down;
    int _remaining;
  };

  std::shared_ptr<IObservable<T>> _source;
  int _count;
};

}  // namespace Engine::Rx::detail
