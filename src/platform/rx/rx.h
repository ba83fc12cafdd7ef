#pragma once

// The reactive streams: subjects, observables and their operators, timers and per-frame streams
// on game time, value watchers. Main thread only. Bind a subscription to a scene object with the
// handle's AddTo: `stream.Subscribe(...).AddTo(GetSceneObject());`.
#include "platform/rx/observable.h"
#include "platform/rx/scheduler.h"
#include "platform/rx/sources.h"
#include "platform/rx/subject.h"
#include "platform/rx/unit.h"
#include "platform/rx/value_watch.h"
