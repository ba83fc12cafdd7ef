/*
 * Gives a knife's world position and unit edge direction, with fallbacks while it is unattached,
 * and takes its pass ids from the slicing service.
 */
#include "platform/slicing/knife.h"

#include "platform/core/transform.h"
#include "platform/slicing/slice_service.h"

namespace Engine {

Vector3 Knife::Origin() const { return IsAttached() ? GetTransform().Position() : Vector3(0.0f); }

Vector3 Knife::BladeDirection() const {
  // A zero axis cannot be normalized.
  const Vector3 axis = glm::length(bladeAxis) > 0.0f ? glm::normalize(bladeAxis) : Axis::Right;
  return IsAttached() ? glm::normalize(GetTransform().TransformDirection(axis)) : axis;
}

// The runtime's slicing service keeps the one count.
int NewSliceId() { return SliceService::Current().NewSliceId(); }

void Knife::NewPass() { _sliceId = NewSliceId(); }

}  // namespace Engine
