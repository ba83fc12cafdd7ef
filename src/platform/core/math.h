#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

// A colour with components in 0..1.
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

// A colour with four 8-bit channels in 0..255, as images and vertex colours store them.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
  friend bool operator==(const Color32&, const Color32&) = default;
};

// World axes: x right, y up, z forward (away from the viewer). Angles are in degrees.
namespace Axis {
inline constexpr Vector3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 Forward{0.0f, 0.0f, 1.0f};
}  // namespace Axis

inline Quaternion IdentityRotation() { return Quaternion(1.0f, 0.0f, 0.0f, 0.0f); }

// Euler angles (x, y, z) in degrees, applied z first, then x, then y.
Quaternion FromEuler(const Vector3& degrees);
// The inverse of FromEuler, each angle in [0, 360).
Vector3 ToEuler(const Quaternion& rotation);
// A rotation about an axis by an angle in degrees.
Quaternion AngleAxis(float degrees, const Vector3& axis);
// The rotation that maps +z to forward and keeps +y as close to up as it can.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Axis::Up);
// The angle in degrees between two rotations.
float AngleBetween(const Quaternion& a, const Quaternion& b);

// Wraps an angle in degrees to (-180, 180].
float WrapAngle(float degrees);
// The signed shortest difference from one angle to another, in degrees.
float DeltaAngle(float from, float to);

bool ApproximatelyEqual(float a, float b, float tolerance = 1e-5f);

}  // namespace Engine
