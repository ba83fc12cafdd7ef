#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

namespace Engine {

namespace PhysicsInternal {
struct BodyEntry;
class World;
}  // namespace PhysicsInternal

// A body the physics world moves (dynamic) or that follows its transform and pushes others
// (kinematic). Its colliders are those on its object and on descendants up to another body.
//
// Dynamic bodies write their pose to the transform after every step; a pose the game sets on
// the transform by hand moves (teleports) the body before the next one. Kinematic bodies follow
// their transform, or MovePosition/MoveRotation, and carry touching dynamic bodies along.
//
// A dynamic body that has rested for a moment (with all it rests against) falls asleep: it is no
// longer stepped until something wakes it, a body touching it, a force, a velocity or a pose
// given to it, or a kinematic body or static collider moving into it. Its contacts and triggers
// go on as they were while it sleeps.
//
// Switching the component off takes the body out of the world: its colliders turn static, or join
// a body further up, until it is switched on again.
//
// Values that are not finite (a force, a velocity, a pose) are refused with one diagnostic naming
// the object, and nothing changes. A body that still ends a step with a pose that is not finite
// is reported once and put back where it last was, at rest.
class Rigidbody final : public Component {
public:
  // Authored.
  float mass = 1.0f;
  float drag = 0.0f;           // per second: velocity is divided by 1 + drag × dt each step
  float angularDrag = 0.05f;   // the same for the angular velocity
  bool useGravity = true;
  bool isKinematic = false;
  std::vector<RigidbodyConstraints> constraints;  // flags, combined

  float Mass() const { return mass; }
  void SetMass(float value);
  bool IsKinematic() const { return isKinematic; }
  void SetIsKinematic(bool kinematic);
  bool UseGravity() const { return useGravity; }
  void SetUseGravity(bool on) { useGravity = on; }
  void SetDrag(float value) { drag = value; }
  void SetAngularDrag(float value) { angularDrag = value; }

  RigidbodyConstraints Constraints() const;
  void SetConstraints(RigidbodyConstraints flags);
  // Frees every axis: what a cut piece does before it flies off.
  void ClearConstraints() { constraints.clear(); }

  // World-space velocities; angular in radians per second about world axes.
  Vector3 Velocity() const { return _velocity; }
  void SetVelocity(const Vector3& velocity);
  Vector3 AngularVelocity() const { return _angularVelocity; }
  void SetAngularVelocity(const Vector3& velocity);

  // Forces in world axes, applied at the body's origin.
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // In the body's own axes (as its transform is turned now).
  void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  // Torque about world axes, turning the body by the usual rule of the engine's rotations: a
  // positive torque about +y raises the y Euler angle.
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  // Torque about the body's own axes.
  void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

  // The body's pose: its transform's world pose.
  Vector3 Position() const;
  Quaternion Rotation() const;
  // Teleports the body (sets its transform).
  void SetPosition(const Vector3& position);
  void SetRotation(const Quaternion& rotation);
  // A kinematic body moves there during the next step, carrying what it touches and entering
  // every trigger it passes on the way; a dynamic body is placed there. (A pose set on a
  // kinematic body's transform is a jump: it meets only what is where it lands.)
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  // Copies the authored settings (mass, drags, gravity, kinematic flag, constraints), and the
  // velocities when asked: what a cut piece takes over from the original.
  void CopySettingsFrom(const Rigidbody& other, bool withVelocities = false);

  bool IsInWorld() const { return _entry != nullptr; }
  // Whether the world has put it to sleep.
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsInternal::World;

  bool Refuse(const char* operation, const Vector3& value) const;
  bool Refuse(const char* operation, const Quaternion& value) const;
  void ReportNotFinite(const char* operation, const char* text) const;

  PhysicsInternal::BodyEntry* _entry = nullptr;
  Vector3 _velocity{0.0f};
  Vector3 _angularVelocity{0.0f};
  bool _velocityChanged = false;
  // Gathered for the next step, in world axes.
  Vector3 _force{0.0f};         // force mode
  Vector3 _acceleration{0.0f};  // acceleration mode
  Vector3 _torque{0.0f};
  Vector3 _angularAcceleration{0.0f};
  Vector3 _torqueImpulse{0.0f};  // an impulse given before the body was built
  bool _hasMovePosition = false;
  bool _hasMoveRotation = false;
  Vector3 _movePosition{0.0f};
  Quaternion _moveRotation = IdentityRotation();
};

}  // namespace Engine
