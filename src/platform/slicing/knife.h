#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// A pass id not used before in this run (ids count from 1 in every runtime, so a run's trace is
// the same whatever ran before it in the process). Needs a runtime, as any enabled knife has.
int NewSliceId();

// The blade that cuts: where it is, which way its edge runs, and which pass it is on. One pass
// (one SliceID) cuts an object at most once, pieces included; a knife starts a new pass each
// time it is enabled (a card handed out again) and when NewPass is called.
class Knife : public Cloneable<Knife> {
public:
  // The blade's edge as an axis of the knife's own object.
  Vector3 bladeAxis{1.0f, 0.0f, 0.0f};

  // The knife's world position.
  Vector3 Origin() const;
  // The blade's edge in world space, of unit length.
  Vector3 BladeDirection() const;
  int SliceID() const { return _sliceId; }
  void NewPass();

  void OnEnable() override { NewPass(); }

private:
  int _sliceId = 0;
};

}  // namespace Engine
