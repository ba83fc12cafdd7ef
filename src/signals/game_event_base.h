#pragma once

#include <algorithm>
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/assets/authoring_only.h"
#include "platform/core/callback.h"
#include "platform/core/object.h"
#include "platform/rx/observable.h"
#include "platform/rx/subject.h"
#include "platform/rx/unit.h"
#include "signals/corvane_base.h"
#include "signals/game_event_interfaces.h"
#include "signals/payload_types.h"
#include "signals/raise_trace.h"
#include "signals/stack_trace.h"
#include "signals/value_text.h"

namespace Corvane {

struct SignalTypes;

namespace detail {

// A registered listener object with the handle of the engine object behind it, so a listener
// that was destroyed without removing itself stays registered but is never called. Listeners
// that are not engine objects have an empty handle and are always called.
template <class Listener>
struct ListenerEntry {
  Listener* listener = nullptr;
  Engine::ObjectHandle owner;

  static ListenerEntry Of(Listener& listener) {
    const auto* object = dynamic_cast<const Engine::Object*>(&listener);
    return {&listener, object ? object->Handle() : Engine::ObjectHandle{}};
  }
  bool Alive() const { return owner.index == 0 || Engine::Object::IsAlive(owner); }
  friend bool operator==(const ListenerEntry&, const ListenerEntry&) = default;
};

// The position walk: from the last position of the live list down to the first, so the most
// recently registered receiver comes first, seeing every change receivers make on the way. A
// position that receivers' removals have taken away is passed over, and the walk goes on below.
template <class Entry, class Notify>
void WalkDown(std::vector<Entry>& list, Notify&& notify) {
  for (std::size_t i = list.size(); i-- > 0;) {
    if (i >= list.size()) continue;
    // A copy: a receiver may remove its own entry while it runs.
    const Entry entry = list[i];
    notify(entry);
  }
}

template <class Entry>
void AddOnce(std::vector<Entry>& list, const Entry& entry) {
  if (std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

template <class Entry>
void RemoveFirst(std::vector<Entry>& list, const Entry& entry) {
  const auto found = std::find(list.begin(), list.end(), entry);
  if (found != list.end()) list.erase(found);
}

}  // namespace detail

// An event channel: a data asset that senders raise and receivers register with, as listener
// objects, plain callbacks or subscribers of its reactive stream. GameEventBase<> is the
// payload-less side every channel and variable has; GameEventBase<T> adds a typed side.
//
// A raise is synchronous and notifies, in this order, listener objects, callbacks, then the
// stream; within each list the most recently registered first. Registering twice changes nothing;
// removing what is not registered does nothing. A failure in a receiver ends the raise and reaches
// the caller. Main thread only; a receiver may raise again, and that raise completes first.
template <class T = void>
class GameEventBase;

template <>
class GameEventBase<void> : public CorvaneBaseObject,
                            public IGameEvent<>,
                            public UnrecordedStackTraces,
                            public Engine::Rx::IObservable<Engine::Rx::Unit> {
public:
  void Raise() override;

  void AddListener(IGameEventListener<>& listener) override;
  void RemoveListener(IGameEventListener<>& listener) override;
  // Callbacks are equal when they call the same operation on the same target, so a fresh one
  // removes what an earlier one added. An empty callback is ignored.
  void AddListener(const Engine::Callback<>& action);
  void RemoveListener(const Engine::Callback<>& action);
  // Drops the payload-less listener objects and callbacks; stream subscriptions stay.
  void RemoveAll() override;

  Engine::Disposable Subscribe(Engine::Rx::ObserverPtr<Engine::Rx::Unit> observer) override;
  Engine::Disposable Subscribe(std::function<void(const Engine::Rx::Unit&)> onNext) const;
  // The payload-less stream, for operator chains.
  Engine::Rx::Observable<Engine::Rx::Unit> AsObservable() const { return _subject.AsObservable(); }

  std::size_t ListenerCount() const { return _listeners.size(); }
  std::size_t ActionCount() const { return _actions.size(); }

protected:
  explicit GameEventBase(std::string name = {}) : CorvaneBaseObject(std::move(name)) {}

  void NotifyListeners();
  void NotifyActions();
  // The payload a trace of a payload-less raise carries: none for a channel, its value for a
  // variable. Only asked while the trace is on.
  virtual std::optional<std::string> RaiseTracePayload() const { return std::nullopt; }

private:
  std::vector<detail::ListenerEntry<IGameEventListener<>>> _listeners;
  std::vector<Engine::Callback<>> _actions;
  Engine::Rx::Subject<Engine::Rx::Unit> _subject;
};

template <class T>
class GameEventBase : public GameEventBase<>, public IGameEvent<T>, public Engine::Rx::IObservable<T> {
public:
  using ValueType = T;
  using GameEventBase<>::AddListener;
  using GameEventBase<>::Raise;
  using GameEventBase<>::RemoveListener;
  using GameEventBase<>::Subscribe;

  // Notifies typed listener objects, payload-less listener objects, typed callbacks, payload-less
  // callbacks, then the typed stream. The payload-less stream gets nothing from a typed raise.
  void Raise(T value) override {
    if (RaiseTrace::On()) [[unlikely]] RaiseTrace::Write(*this, ToText(value));
    detail::WalkDown(_typedListeners, [&value](const auto& entry) {
      if (entry.Alive()) entry.listener->OnEventRaised(value);
    });
    NotifyListeners();
    detail::WalkDown(_typedActions, [&value](const auto& action) { action(value); });
    NotifyActions();
    _typedSubject.OnNext(value);
  }

  void AddListener(IGameEventListener<T>& listener) override {
    detail::AddOnce(_typedListeners, detail::ListenerEntry<IGameEventListener<T>>::Of(listener));
  }
  void RemoveListener(IGameEventListener<T>& listener) override {
    detail::RemoveFirst(_typedListeners, detail::ListenerEntry<IGameEventListener<T>>::Of(listener));
  }
  void AddListener(const Engine::Callback<T>& action) {
    if (action) detail::AddOnce(_typedActions, action);
  }
  void RemoveListener(const Engine::Callback<T>& action) { detail::RemoveFirst(_typedActions, action); }
  // The payload-less registrations only: typed ones and every stream subscription stay.
  void RemoveAll() override { GameEventBase<>::RemoveAll(); }

  Engine::Disposable Subscribe(Engine::Rx::ObserverPtr<T> observer) override {
    return _typedSubject.Subscribe(std::move(observer));
  }
  Engine::Disposable Subscribe(std::function<void(const T&)> onNext) const {
    return _typedSubject.Subscribe(std::move(onNext));
  }
  // The typed stream; the payload-less one is GameEventBase<>::AsObservable().
  Engine::Rx::Observable<T> AsObservable() const { return _typedSubject.AsObservable(); }

  std::size_t TypedListenerCount() const { return _typedListeners.size(); }
  std::size_t TypedActionCount() const { return _typedActions.size(); }

  std::string ToString() const override { return "GameEventBase<" + TypeName<T>() + ">"; }

protected:
  explicit GameEventBase(std::string name = {}) : GameEventBase<>(std::move(name)) {}

private:
  friend struct SignalTypes;

  std::vector<detail::ListenerEntry<IGameEventListener<T>>> _typedListeners;
  std::vector<Engine::Callback<T>> _typedActions;
  Engine::Rx::Subject<T> _typedSubject;
  // For raising the channel by hand while authoring.
  Engine::AuthoringOnly<T> _debugValue;
};

// The payload-less channel.
class GameEvent final : public GameEventBase<> {
public:
  explicit GameEvent(std::string name = {}) : GameEventBase(std::move(name)) {}
};

// One channel class per payload type; they differ only in the payload.
template <class T>
class TypedGameEvent final : public GameEventBase<T> {
public:
  explicit TypedGameEvent(std::string name = {}) : GameEventBase<T>(std::move(name)) {}
};

using BoolGameEvent = TypedGameEvent<bool>;
using ByteGameEvent = TypedGameEvent<std::uint8_t>;
using CharGameEvent = TypedGameEvent<char16_t>;
using DoubleGameEvent = TypedGameEvent<double>;
using FloatGameEvent = TypedGameEvent<float>;
using SceneObjectGameEvent = TypedGameEvent<Engine::Ref<Engine::SceneObject>>;
using IntGameEvent = TypedGameEvent<std::int32_t>;
using LongGameEvent = TypedGameEvent<std::int64_t>;
using ObjectGameEvent = TypedGameEvent<Engine::Ref<Engine::Object>>;
using QuaternionGameEvent = TypedGameEvent<Engine::Quaternion>;
using SByteGameEvent = TypedGameEvent<std::int8_t>;
using ShortGameEvent = TypedGameEvent<std::int16_t>;
using StringGameEvent = TypedGameEvent<std::string>;
using TransformGameEvent = TypedGameEvent<Engine::Ref<Engine::Transform>>;
using UIntGameEvent = TypedGameEvent<std::uint32_t>;
using ULongGameEvent = TypedGameEvent<std::uint64_t>;
using UShortGameEvent = TypedGameEvent<std::uint16_t>;
using Vector2GameEvent = TypedGameEvent<Engine::Vector2>;
using Vector3GameEvent = TypedGameEvent<Engine::Vector3>;
using Vector4GameEvent = TypedGameEvent<Engine::Vector4>;

}  // namespace Corvane
