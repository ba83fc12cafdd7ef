#pragma once

#include <exception>
#include <memory>
#include <utility>

#include "platform/rx/observer.h"

// SkipUntil and TakeUntil: a window on one stream that the first value of another opens or closes.
// Reached through Observable<T>.
namespace Engine::Rx::detail {

enum class UntilKind {
  Skip,  // values pass once the other stream has emitted
  Take,  // values pass until the other stream emits, which completes the result
};

template <class T, class U, UntilKind Kind>
class UntilNode final : public IObservable<T> {
public:
  UntilNode(std::shared_ptr<IObservable<T>> source, std::shared_ptr<IObservable<U>> other)
      : _source(std::move(source)), _other(std::move(other)) {}

  Disposable Subscribe(ObserverPtr<T> observer) override {
    auto sink = std::make_shared<Sink>(std::move(observer));
    // The other stream first, so a signal it gives while subscribing already counts.
    sink->other.Set(_other->Subscribe(std::make_shared<Signal>(sink)));
    if (!sink->IsDisposed()) sink->source.Set(_source->Subscribe(sink));
    return HandleTo(sink);
  }

private:
  class Sink final : public IObserver<T>, public IDisposable {
  public:
    explicit Sink(ObserverPtr<T> down) : _down(std::move(down)) {}

    void OnNext(const T& value) override {
      if (!_done && _open) _down->OnNext(value);
    }
    void OnError(std::exception_ptr error) override {
      if (_done) return;
      Dispose();
      _down->OnError(error);
    }
    void OnCompleted() override {
      if (_done) return;
      Dispose();
      _down->OnCompleted();
    }
    void Dispose() override {
      _done = true;
      source.Dispose();
      other.Dispose();
    }
    bool IsDisposed() const override { return _done; }

    void Signalled() {
      if (_done) return;
      if constexpr (Kind == UntilKind::Skip) {
        _open = true;
        other.Dispose();
      } else {
        OnCompleted();
      }
    }

    UpstreamSlot source;
    UpstreamSlot other;

  private:
    ObserverPtr<T> _down;
    bool _open = Kind == UntilKind::Take;
    bool _done = false;
  };

  // Observes the other stream on the sink's behalf. Its completion without a value changes
  // nothing; its error ends the result.
  class Signal final : public IObserver<U> {
  public:
    explicit Signal(std::shared_ptr<Sink> sink) : _sink(std::move(sink)) {}
    void OnNext(const U&) override { _sink->Signalled(); }
    void OnError(std::exception_ptr error) override { _sink->OnError(error); }
    void OnCompleted() override { _sink->other.Dispose(); }

  private:
    std::shared_ptr<Sink> _sink;
  };

  std::shared_ptr<IObservable<T>> _source;
  std::shared_ptr<IObservable<U>> _other;
};

}  // namespace Engine::Rx::detail
