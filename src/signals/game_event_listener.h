#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/assets/authoring_only.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"
#include "platform/core/math.h"
#include "platform/rx/scheduler.h"
#include "signals/corvane_base.h"
#include "signals/game_event_base.h"
#include "signals/stack_trace.h"

namespace Corvane {

struct SignalTypes;

namespace detail {

// The payloads of a listener's scheduled deliveries, each in a slot that is reused once it has
// been delivered, so a steady flow of raises keeps its payloads without allocating.
template <class T>
class PendingPayloads {
public:
  std::uint32_t Store(const T& value) {
    if (_free.empty()) {
      _values.push_back(value);
      // Room for every slot to come back, so Take never allocates.
      _free.reserve(_values.capacity());
      return static_cast<std::uint32_t>(_values.size() - 1);
    }
    const std::uint32_t slot = _free.back();
    _free.pop_back();
    _values[slot] = value;
    return slot;
  }
  // Room for this many deliveries in flight before the lists grow.
  void Reserve(std::size_t count) {
    _values.reserve(count);
    _free.reserve(_values.capacity());
  }
  T Take(std::uint32_t slot) {
    T value = std::move(_values[slot]);
    _free.push_back(slot);
    return value;
  }

private:
  std::vector<T> _values;
  std::vector<std::uint32_t> _free;
};

}  // namespace detail

// A component that connects a channel to authored responses: registered with the channel while
// it is enabled, it schedules one delivery of its response per raise, `startDuration` seconds of
// game time later (on a later frame at the earliest). A delivery already scheduled still comes
// after the listener is disabled; one whose listener was destroyed by then is dropped.
class DebuggableGameEventListener : public CorvaneBaseComponent, public UnrecordedStackTraces {
public:
  // The channel the listener is set to, for debug tooling.
  virtual GameEventBase<>* GameEvent() const = 0;

  // Would record a response for debugging; recording is off.
  template <class Response>
  void CreateDebugEntry(const Response*) {}

protected:
  DebuggableGameEventListener() = default;

private:
  friend struct SignalTypes;
  // The authoring tool's markers for this listener.
  Engine::AuthoringOnly<bool> _enableGizmoDebugging{true};
  Engine::AuthoringOnly<Engine::Color> _debugColor{Engine::Color{0.0f, 1.0f, 1.0f, 1.0f}};
};

// What every listener does the same way, whichever side of a channel it listens to: keep the
// channel it is set to and the delay, register with the channel while enabled, and move the
// registration when the channel changes. `Interface` is the listener interface it registers as,
// IGameEventListener<> or IGameEventListener<TType>.
template <class TEvent, class Interface>
class ChannelListener : public DebuggableGameEventListener, public Interface {
public:
  GameEventBase<>* GameEvent() const override { return _event.Get(); }
  TEvent* Event() const { return _event.Get(); }
  // Points the listener at another channel; takes effect at the next Register or enabling.
  void SetEvent(TEvent* event) { _event = event; }

  void OnEnable() override {
    if (_event) Register();
  }
  // Only the current channel's registration goes; _previouslyRegisteredEvent keeps its value.
  void OnDisable() override {
    if (TEvent* event = _event.Get()) event->RemoveListener(AsListener());
  }

  // Moves the registration to the current channel: off the one registered with last, onto this.
  // A re-enabled listener is appended again, so it is the first one notified by the next raise.
  void Register() {
    if (TEvent* previous = _previouslyRegisteredEvent.Get()) previous->RemoveListener(AsListener());
    if (TEvent* event = _event.Get()) event->AddListener(AsListener());
    _previouslyRegisteredEvent = _event;
  }

  // Seconds of game time between a raise and the response.
  float startDuration = 0.0f;

protected:
  ChannelListener() = default;

private:
  friend struct SignalTypes;
  Interface& AsListener() { return *this; }

  Engine::Ref<TEvent> _previouslyRegisteredEvent;
  Engine::Ref<TEvent> _event;
};

// <TEvent, TResponse>: listens to the payload-less side of a channel.
// <TType, TEvent, TResponse>: listens to the typed side of a channel of payload TType.
template <class... T>
class BaseGameEventListener;

template <class TEvent, class TResponse>
class BaseGameEventListener<TEvent, TResponse> : public ChannelListener<TEvent, IGameEventListener<>> {
public:
  TResponse* Response() { return &_response; }

  void OnEventRaised() override {
    RaiseResponse();
    this->CreateDebugEntry(&_response);
    this->AddStackTrace();
  }

  // Schedules the delivery on the reactive scheduler, in order with its timers.
  void RaiseResponse() {
    Engine::Rx::Scheduler::Current().Schedule(this->startDuration, *this, &Deliver, 0);
  }

protected:
  BaseGameEventListener() = default;

private:
  friend struct SignalTypes;
  // Runs only while the listener lives: the scheduler drops it once the listener is destroyed.
  static void Deliver(Engine::Object& owner, std::uint32_t) {
    static_cast<BaseGameEventListener&>(owner)._response.Invoke();
  }

  TResponse _response;
};

template <class TType, class TEvent, class TResponse>
class BaseGameEventListener<TType, TEvent, TResponse> : public ChannelListener<TEvent, IGameEventListener<TType>> {
public:
  // A base response that nothing authors: absent unless code sets one. It runs before OnResponse.
  TResponse* Response() { return _response ? &*_response : nullptr; }
  void SetResponse(TResponse response) { _response = std::move(response); }

  void OnEnable() override {
    // Room for a few payloads on their way, so the first raises in play allocate nothing.
    _pending.Reserve(4);
    ChannelListener<TEvent, IGameEventListener<TType>>::OnEnable();
  }

  void OnEventRaised(const TType& value) override {
    RaiseResponse(value);
    // The debug hooks record nothing, so the payload is not boxed for them.
    this->CreateDebugEntry(Response());
  }

  // Keeps the payload until the delivery, which is scheduled as the payload-less one is.
  void RaiseResponse(const TType& value) {
    Engine::Rx::Scheduler::Current().Schedule(this->startDuration, *this, &Deliver, _pending.Store(value));
  }

  virtual void OnResponse(const TType& value) = 0;

protected:
  BaseGameEventListener() = default;

private:
  friend struct SignalTypes;
  static void Deliver(Engine::Object& owner, std::uint32_t slot) {
    auto& listener = static_cast<BaseGameEventListener&>(owner);
    // Taken out first: a response may raise the channel again and reuse the slot.
    const TType value = listener._pending.Take(slot);
    const Engine::Ref<BaseGameEventListener> self(&listener);
    if (listener._response) listener._response->Invoke(value);
    if (self) listener.OnResponse(value);
  }

  detail::PendingPayloads<TType> _pending;
  Engine::AuthoringOnly<TType> _debugValue;
  std::optional<TResponse> _response;
};

// Listens to the payload-less side of any channel or variable.
class GameEventListener final : public BaseGameEventListener<GameEventBase<>, Engine::ResponseList<>> {};

// One listener class per typed channel class; each invokes its `response` with the payload.
template <class T>
class TypedGameEventListener final : public BaseGameEventListener<T, TypedGameEvent<T>, Engine::ResponseList<T>> {
public:
  void OnResponse(const T& value) override { response.Invoke(value); }

  Engine::ResponseList<T> response;
};

using BoolGameEventListener = TypedGameEventListener<bool>;
using ByteGameEventListener = TypedGameEventListener<std::uint8_t>;
using CharGameEventListener = TypedGameEventListener<char16_t>;
using DoubleGameEventListener = TypedGameEventListener<double>;
using FloatGameEventListener = TypedGameEventListener<float>;
using SceneObjectGameEventListener = TypedGameEventListener<Engine::Ref<Engine::SceneObject>>;
using IntGameEventListener = TypedGameEventListener<std::int32_t>;
using LongGameEventListener = TypedGameEventListener<std::int64_t>;
using ObjectGameEventListener = TypedGameEventListener<Engine::Ref<Engine::Object>>;
using QuaternionGameEventListener = TypedGameEventListener<Engine::Quaternion>;
using SByteGameEventListener = TypedGameEventListener<std::int8_t>;
using ShortGameEventListener = TypedGameEventListener<std::int16_t>;
using StringGameEventListener = TypedGameEventListener<std::string>;
using TransformGameEventListener = TypedGameEventListener<Engine::Ref<Engine::Transform>>;
using UIntGameEventListener = TypedGameEventListener<std::uint32_t>;
using ULongGameEventListener = TypedGameEventListener<std::uint64_t>;
using UShortGameEventListener = TypedGameEventListener<std::uint16_t>;
using Vector2GameEventListener = TypedGameEventListener<Engine::Vector2>;
using Vector3GameEventListener = TypedGameEventListener<Engine::Vector3>;
using Vector4GameEventListener = TypedGameEventListener<Engine::Vector4>;

}  // namespace Corvane
