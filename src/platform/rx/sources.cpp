/*
 * Each subscription registers its own work with the scheduler of the runtime current at that
 * moment, not when the stream was built, and hands back the scheduler's handle to cancel it.
 */
#include "platform/rx/sources.h"

#include "platform/core/time.h"
#include "platform/rx/scheduler.h"

namespace Engine::Rx {

Observable<Unit> Timer(double seconds) {
  return Observable<Unit>::Create([seconds](const ObserverPtr<Unit>& observer) {
    return Scheduler::Current().Schedule(seconds, [observer] {
      // If this throws, completion is skipped and the scheduler reports the failure.
      observer->OnNext(Unit{});
      observer->OnCompleted();
    });
  });
}

Observable<std::int64_t> EveryUpdate() {
  return Observable<std::int64_t>::Create([](const ObserverPtr<std::int64_t>& observer) {
    return Scheduler::Current().EveryFrame(FramePhase::Ticks, [observer] { observer->OnNext(Time::FrameCount()); });
  });
}

}  // namespace Engine::Rx
