#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/core/object.h"
#include "platform/rx/observable.h"
#include "platform/rx/scheduler.h"

namespace Engine::Rx {

// Reads `getter()` once per frame in the reactive tick, after the timers and per-frame streams,
// and reports the value it reads at the first check and from then on only values that differ from
// the last one reported. Changes that come and go between two checks are not seen. Starts with the
// first tick after the subscription. Completes, without calling the getter again, at the first
// check that finds `isAlive()` false.
template <class Getter, class V = std::decay_t<std::invoke_result_t<Getter&>>>
Observable<V> ObserveEveryValueChanged(std::function<bool()> isAlive, Getter getter) {
  return Observable<V>::Create([isAlive = std::move(isAlive),
                                getter = std::move(getter)](const ObserverPtr<V>& observer) {
    struct Watch {
      std::optional<V> last;
      Disposable check;
    };
    auto watch = std::make_shared<Watch>();
    // The check holds the watch; the watch's handle to the check is weak, so there is no cycle.
    watch->check = Scheduler::Current().EveryFrame(FramePhase::Watchers, [watch, isAlive, getter, observer]() mutable {
      if (!isAlive()) {
        watch->check.Dispose();
        observer->OnCompleted();
        return;
      }
      V value = getter();
      if (watch->last && *watch->last == value) return;
      watch->last = value;
      observer->OnNext(value);
    });
    return watch->check;
  });
}

// The same, ending when `owner` is destroyed: a scene object or component whose state is read.
template <class Getter, class V = std::decay_t<std::invoke_result_t<Getter&>>>
Observable<V> ObserveEveryValueChanged(Ref<Object> owner, Getter getter) {
  return ObserveEveryValueChanged(std::function<bool()>([owner] { return owner.IsAlive(); }), std::move(getter));
}

}  // namespace Engine::Rx
