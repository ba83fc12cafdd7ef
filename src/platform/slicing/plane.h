#pragma once

#include <cmath>

#include "platform/core/math.h"

namespace Engine {

// The points x with dot(normal, x) = distance. The positive side is the one the normal points to.
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  static Plane FromPointNormal(const Vector3& point, const Vector3& normal) {
    return {normal, glm::dot(normal, point)};
  }
  // A plane needs a finite, non-zero normal and a finite distance.
  bool IsDefined() const {
    return std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z) &&
           std::isfinite(distance) && glm::dot(normal, normal) > 0.0f;
  }
  float SignedDistance(const Vector3& point) const { return glm::dot(normal, point) - distance; }
  // The same plane with a unit normal (the plane must be defined).
  Plane Normalized() const {
    const float length = glm::length(normal);
    return {normal / length, distance / length};
  }
  // The plane in the space that `toThisSpace` maps from: for a world plane and an object's
  // local-to-world matrix, the plane in the object's local space.
  Plane InSpaceOf(const Matrix4& toThisSpace) const {
    const Vector4 local = glm::transpose(toThisSpace) * Vector4(normal, -distance);
    return {Vector3(local), -local.w};
  }
};

}  // namespace Engine
