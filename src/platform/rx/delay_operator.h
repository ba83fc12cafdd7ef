#pragma once

#include <deque>
#include <exception>
#include <memory>
#include <utility>

#include "platform/rx/observer.h"
#include "platform/rx/scheduler.h"

// Delay: each value arrives the given game time after the source gave it, in the source's order.
// Reached through Observable<T>.
namespace Engine::Rx::detail {

template <class T>
class DelayNode final : public IObservable<T> {
public:
  DelayNode(std::shared_ptr<IObservable<T>> source, double seconds) : _source(std::move(source)), _seconds(seconds) {}

  Disposable Subscribe(ObserverPtr<T> observer) override {
    auto sink = std::make_shared<Sink>(std::move(observer), _seconds);
    sink->upstream.Set(_source->Subscribe(sink));
    return HandleTo(sink);
  }

private:
  // Every value gets its own timer of the same length; the scheduler fires equal lengths in the
  // order they were scheduled, so each timer hands on the oldest waiting value.
  class Sink final : public IObserver<T>, public IDisposable, public std::enable_shared_from_this<Sink> {
  public:
    Sink(ObserverPtr<T> down, double seconds) : _down(std::move(down)), _seconds(seconds) {}

    void OnNext(const T& value) override {
      if (_done || _sourceEnded) return;
      _waiting.push_back(Waiting{value, Disposable()});
      Waiting& entry = _waiting.back();
      // Pending deliveries keep the sink alive even if nobody holds its handle.
      entry.timer =
          Scheduler::Current().Schedule(_seconds, [self = this->shared_from_this()] { self->DeliverOldest(); });
    }
    // Errors are not delayed; values still waiting are dropped.
    void OnError(std::exception_ptr error) override {
      if (_done) return;
      Dispose();
      _down->OnError(error);
    }
    // Completion comes after the last delayed value.
    void OnCompleted() override {
      if (_done || _sourceEnded) return;
      _sourceEnded = true;
      _completion = Scheduler::Current().Schedule(_seconds, [self = this->shared_from_this()] {
        if (self->_done) return;
        self->_done = true;
        self->_down->OnCompleted();
      });
    }
    void Dispose() override {
      if (_done) return;
      std::shared_ptr<Sink> keepAlive = this->shared_from_this();
      _done = true;
      upstream.Dispose();
      std::deque<Waiting> waiting;
      waiting.swap(_waiting);
      for (const Waiting& entry : waiting) entry.timer.Dispose();
      _completion.Dispose();
    }
    bool IsDisposed() const override { return _done; }

    UpstreamSlot upstream;

  private:
    struct Waiting {
      T value;
      Disposable timer;
    };

    void DeliverOldest() {
      if (_done || _waiting.empty()) return;
      T value = std::move(_waiting.front().value);
      _waiting.pop_front();
      _down->OnNext(value);
    }

    ObserverPtr<T> _down;
    double _seconds;
    std::deque<Waiting> _waiting;
    Disposable _completion;
    bool _sourceEnded = false;
    bool _done = false;
  };

  std::shared_ptr<IObservable<T>> _source;
  double _seconds;
};

}  // namespace Engine::Rx::detail
