#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// How AddForce and AddTorque turn their vector into a change of velocity, for a step of dt
// seconds and a body of mass m:
enum class ForceMode : std::uint8_t {
  Force,           // a force over the next step: dv = f * dt / m
  Acceleration,    // an acceleration over the next step, mass ignored: dv = a * dt
  Impulse,         // at once: dv = j / m
  VelocityChange,  // at once, mass ignored: dv = v
};

// Axes a body may not move along or turn about, in world axes; combine with |.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) == static_cast<std::uint32_t>(flag);
}

// Whether a query sees trigger colliders.
enum class QueryTriggers : std::uint8_t { Ignore, Collide };

// Layers 0..31; a mask has bit n set for layer n.
namespace Layers {
inline constexpr int Count = 32;
inline constexpr std::uint32_t All = 0xffffffffu;
constexpr std::uint32_t Mask(int layer) { return layer >= 0 && layer < Count ? 1u << layer : 0u; }
}  // namespace Layers

// The nearest (or one of all) colliders a ray met.
struct RaycastHit {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // the collider's body; empty for a static collider
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // the surface normal at the point, pointing back towards the ray
  float distance = 0.0f;

  SceneObject* GetSceneObject() const;
  Transform* GetTransform() const;
};

// One point where two colliders touch, as one side sees it.
struct ContactPoint {
  Vector3 point{0.0f};
  // Points out of the other collider, towards this side: the way this side is pushed.
  Vector3 normal{0.0f};
  // Negative when the colliders overlap.
  float separation = 0.0f;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// A contact as one side receives it in OnCollisionEnter, OnCollisionStay and OnCollisionExit. The
// record names the other side; it may be kept and copied (its references read as empty once their
// objects are gone). An exit carries no contact points.
struct Collision {
  Ref<Collider> collider;    // the other collider
  Ref<Rigidbody> rigidbody;  // the other collider's body; empty when it is static
  Ref<SceneObject> gameObject;
  Ref<Collider> thisCollider;
  std::vector<ContactPoint> contacts;
  // The other side's velocity minus this side's, as they met (before the step resolved the contact).
  Vector3 relativeVelocity{0.0f};

  // The first contact's normal, or zero when there is none.
  Vector3 Normal() const { return contacts.empty() ? Vector3(0.0f) : contacts.front().normal; }
  Transform* GetTransform() const;
};

}  // namespace Engine
