#include "platform/slicing/knife.h"

#include "platform/core/transform.h"

namespace Engine {
namespace {
// Pass ids are unique for the run (main thread only, like every component).
int g_lastSliceId = 0;
}  // namespace

Vector3 Knife::Origin() const { return IsAttached() ? GetTransform().Position() : Vector3(0.0f); }

Vector3 Knife::BladeDirection() const {
  const Vector3 axis = glm::length(bladeAxis) > 0.0f ? glm::normalize(bladeAxis) : Axis::Right;
  return IsAttached() ? glm::normalize(GetTransform().TransformDirection(axis)) : axis;
}

void Knife::NewPass() {
  if (++g_lastSliceId <= 0) g_lastSliceId = 1;
  _sliceId = g_lastSliceId;
}

}  // namespace Engine
