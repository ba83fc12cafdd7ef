/*
 * Holds the payload-less half of a channel: two registration lists and a subject, which Raise goes
 * through in turn. The two Notify steps are separate so that a typed raise can run its own
 * callbacks between them and leave this stream out.
 */
#include "signals/game_event_base.h"

namespace Corvane {

void GameEventBase<>::Raise() {
  // Written before any receiver runs, so a nested raise is traced after the one that caused it.
  if (RaiseTrace::On()) [[unlikely]] {
    if (const std::optional<std::string> payload = RaiseTracePayload()) {
      RaiseTrace::Write(*this, *payload);
    } else {
      RaiseTrace::Write(*this);
    }
  }
  NotifyListeners();
  NotifyActions();
  _subject.OnNext(Engine::Rx::Unit{});
}

void GameEventBase<>::NotifyListeners() {
  // With A, B, C registered, C runs first; if it removes itself, B at position 1 is still next.
  detail::WalkDown(_listeners, [](const auto& entry) {
    if (entry.Alive()) entry.listener->OnEventRaised();
  });
}

void GameEventBase<>::NotifyActions() {
  detail::WalkDown(_actions, [](const Engine::Callback<>& action) { action(); });
}

void GameEventBase<>::AddListener(IGameEventListener<>& listener) {
  detail::AddOnce(_listeners, detail::ListenerEntry<IGameEventListener<>>::Of(listener));
}

void GameEventBase<>::RemoveListener(IGameEventListener<>& listener) {
  detail::RemoveFirst(_listeners, detail::ListenerEntry<IGameEventListener<>>::Of(listener));
}

void GameEventBase<>::AddListener(const Engine::Callback<>& action) {
  if (action) detail::AddOnce(_actions, action);
}

void GameEventBase<>::RemoveListener(const Engine::Callback<>& action) { detail::RemoveFirst(_actions, action); }

void GameEventBase<>::RemoveAll() {
  // Called by a receiver, this leaves the running walk nothing further to visit.
  _listeners.clear();
  _actions.clear();
}

Engine::Disposable GameEventBase<>::Subscribe(Engine::Rx::ObserverPtr<Engine::Rx::Unit> observer) {
  return _subject.Subscribe(std::move(observer));
}

Engine::Disposable GameEventBase<>::Subscribe(std::function<void(const Engine::Rx::Unit&)> onNext) const {
  return _subject.Subscribe(std::move(onNext));
}

}  // namespace Corvane
