/*
 * Gives the blade's position and edge direction in world space, and hands out pass ids from the
 * slice service, or from a local counter when no runtime exists.
 */
#include "platform/slicing/knife.h"

#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/slicing/slice_service.h"

namespace Engine {
namespace {
// Without a runtime (a knife made on its own) ids still differ.
int g_lastSliceId = 0;
}  // namespace

Vector3 Knife::Origin() const { return IsAttached() ? GetTransform().Position() : Vector3(0.0f); }

Vector3 Knife::BladeDirection() const {
  // A zero axis can't be normalized, so Axis::Right stands in for it.
  const Vector3 axis = glm::length(bladeAxis) > 0.0f ? glm::normalize(bladeAxis) : Axis::Right;
  return IsAttached() ? glm::normalize(GetTransform().TransformDirection(axis)) : axis;
}

int NewSliceId() {
  if (Runtime::Exists()) return SliceService::Current().NewSliceId();
  if (++g_lastSliceId <= 0) g_lastSliceId = 1;
  return g_lastSliceId;
}

void Knife::NewPass() { _sliceId = NewSliceId(); }

}  // namespace Engine
