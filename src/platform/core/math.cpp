#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace Engine {
namespace {

float Normalize360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped < 0.0f) wrapped += 360.0f;
  if (wrapped >= 360.0f) wrapped -= 360.0f;
  // Snap values a rounding error below 360 back to 0 so round trips read cleanly.
  if (360.0f - wrapped < 1e-4f) wrapped = 0.0f;
  return wrapped;
}

}  // namespace

Quaternion AngleAxis(float degrees, const Vector3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quaternion FromEuler(const Vector3& degrees) {
  return AngleAxis(degrees.y, Axis::Up) * AngleAxis(degrees.x, Axis::Right) * AngleAxis(degrees.z, Axis::Forward);
}

Vector3 ToEuler(const Quaternion& rotation) {
  // The matrix of Ry * Rx * Rz: m[1][2] = -sin x, m[0][2] = sin y cos x, m[2][2] = cos y cos x,
  // m[1][0] = cos x sin z, m[1][1] = cos x cos z (row, column).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  auto at = [&m](int row, int column) { return m[column][row]; };
  const float sinX = glm::clamp(-at(1, 2), -1.0f, 1.0f);
  float x = std::asin(sinX);
  float y = 0.0f;
  float z = 0.0f;
  if (std::abs(sinX) < 0.99999f) {
    y = std::atan2(at(0, 2), at(2, 2));
    z = std::atan2(at(1, 0), at(1, 1));
  } else {
    // Looking straight up or down: y and z turn about the same axis; put it all in y.
    y = std::atan2(-at(2, 0), at(0, 0));
  }
  return {Normalize360(glm::degrees(x)), Normalize360(glm::degrees(y)), Normalize360(glm::degrees(z))};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  const float length = glm::length(forward);
  if (length < 1e-6f) return IdentityRotation();
  const Vector3 z = forward / length;
  Vector3 x = glm::cross(up, z);
  if (glm::length(x) < 1e-6f) {
    // Up and forward are parallel: pick any right-hand axis perpendicular to forward.
    x = glm::cross(std::abs(z.y) < 0.9f ? Axis::Up : Axis::Right, z);
  }
  x = glm::normalize(x);
  const Vector3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float AngleBetween(const Quaternion& a, const Quaternion& b) {
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return glm::degrees(2.0f * std::acos(d));
}

float WrapAngle(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  if (wrapped <= -180.0f) wrapped += 360.0f;
  if (wrapped > 180.0f) wrapped -= 360.0f;
  return wrapped;
}

float DeltaAngle(float from, float to) { return WrapAngle(to - from); }

bool ApproximatelyEqual(float a, float b, float tolerance) { return std::abs(a - b) <= tolerance; }

}  // namespace Engine
