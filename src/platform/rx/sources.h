#pragma once

#include <cstdint>

#include "platform/rx/observable.h"
#include "platform/rx/unit.h"

namespace Engine::Rx {

// One Unit `seconds` of game time after each subscription, then completion. Fires in the reactive
// tick of the first frame after the subscribing one whose game time has reached the due time (see
// Scheduler), so 0 means the next frame. Disposing the subscription first means it never fires.
Observable<Unit> Timer(double seconds);

// One value per frame, in the reactive tick after the due timers: the frame count. Starts with the
// first tick after the subscription (this frame's when subscribed before it, from Update say).
Observable<std::int64_t> EveryUpdate();

}  // namespace Engine::Rx
