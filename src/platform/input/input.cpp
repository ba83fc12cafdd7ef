/*
 * Finger changes are queued first and reach subscribers later, when the input phase runs its feeds
 * and then DeliverQueued. Deliver brings the list of held fingers up to date before it invokes the
 * matching event. Handlers may queue more events or ask for another delivery, so the batch being
 * walked is kept apart from the queue that takes new ones.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/trace/trace.h"

namespace Engine {

Input& Input::Current() { return Runtime::Current().Module<Input>(); }

Input* Input::Find() { return Runtime::Exists() ? Runtime::Current().FindModule<Input>() : nullptr; }

void Input::QueueFingerDown(Vector2 position, int finger) { _queue.push_back({Phase::Down, {finger, position}}); }

void Input::QueueFingerUp(Vector2 position, int finger) { _queue.push_back({Phase::Up, {finger, position}}); }

void Input::QueueFingerMove(Vector2 position, int finger) { _queue.push_back({Phase::Move, {finger, position}}); }

void Input::QueueTap(Vector2 position, int finger) {
  QueueFingerDown(position, finger);
  QueueFingerUp(position, finger);
}

Disposable Input::AddFeed(std::function<void()> feed) { return _feeds.Subscribe(std::move(feed)); }

bool Input::IsDown(int finger) const {
  return std::any_of(_down.begin(), _down.end(), [finger](const FingerEvent& e) { return e.finger == finger; });
}

void Input::RunInputPhase() {
  _feeds.Invoke();
  DeliverQueued();
}

void Input::DeliverQueued() {
  // Delivered from a kept list, so a steady flow of input allocates nothing; a delivery asked
  // for from inside one (a handler) takes the queue into a list of its own.
  if (_delivering) {
    // What handlers have queued so far goes out at once, ahead of the rest of the outer batch.
    // _due stays untouched because the outer loop is still walking it.
    std::vector<Queued> due;
    due.swap(_queue);
    for (const Queued& item : due) Deliver(item);
    return;
  }
  // Cleans up even when a handler throws: events not yet delivered are dropped, and _delivering
  // cannot stay set.
  struct Done {
    Input& input;
    ~Done() {
      input._due.clear();
      input._delivering = false;
    }
  } done{*this};
  _delivering = true;
  _due.swap(_queue);
  for (const Queued& item : _due) Deliver(item);
}

void Input::Deliver(const Queued& item) {
  const FingerEvent& event = item.event;
  auto held = std::find_if(_down.begin(), _down.end(), [&](const FingerEvent& e) { return e.finger == event.finger; });
  if (item.phase == Phase::Move) {
    if (held == _down.end()) return;
    held->position = event.position;
    Trace::Write("input", {{"event", "fingerMove"}, {"finger", event.finger}, {"position", event.position}});
    fingerMove.Invoke(event);
    return;
  }
  if (item.phase == Phase::Down) {
    if (held == _down.end()) {
      _down.push_back(event);
    } else {
      // A second down for a held finger keeps its place and adds no duplicate, yet fingerDown is
      // still invoked.
      held->position = event.position;
    }
    Trace::Write("input", {{"event", "fingerDown"}, {"finger", event.finger}, {"position", event.position}});
    fingerDown.Invoke(event);
  } else {
    // An up without a matching down removes nothing but still reaches the handlers.
    if (held != _down.end()) _down.erase(held);
    Trace::Write("input", {{"event", "fingerUp"}, {"finger", event.finger}, {"position", event.position}});
    fingerUp.Invoke(event);
  }
}

}  // namespace Engine
