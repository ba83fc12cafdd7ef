/*
 * Takes what game code asks of a body and mostly holds it for the physics world's next step,
 * rather than driving Bullet from here. Velocities, forces and kinematic moves wait in fields;
 * World::SyncIn hands them to Bullet and clears the requests, and World::SyncOut writes the
 * resulting velocities back. Teleports go straight to the transform, where the world notices the
 * change. Vectors and rotations first pass through Refuse, so a value that is not finite is
 * reported and leaves the body as it was.
 */
#include "platform/physics/rigidbody.h"

#include <cstdio>
#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

void Rigidbody::OnEnable() {
  if (Runtime::Exists()) Physics::World().AddBody(*this);
}

void Rigidbody::OnDisable() {
  if (PhysicsInternal::World* world = Physics::FindWorld()) world->RemoveBody(*this);
}

void Rigidbody::ReportNotFinite(const char* operation, const char* text) const {
  const std::string name = IsAttached() ? GetSceneObject().Name() : std::string("(no object)");
  Diagnostics::Error("rigid body '" + name + "': " + operation + " refused " + text + ", which is not finite");
}

bool Rigidbody::IsSleeping() const { return _entry && _entry->asleep; }

bool Rigidbody::Refuse(const char* operation, const Vector3& value) const {
  if (PhysicsInternal::IsFinite(value)) return false;
  char text[96];
  std::snprintf(text, sizeof text, "(%g, %g, %g)", static_cast<double>(value.x), static_cast<double>(value.y),
                static_cast<double>(value.z));
  ReportNotFinite(operation, text);
  return true;
}

bool Rigidbody::Refuse(const char* operation, const Quaternion& value) const {
  if (PhysicsInternal::IsFinite(value)) return false;
  char text[128];
  std::snprintf(text, sizeof text, "the rotation (x %g, y %g, z %g, w %g)", static_cast<double>(value.x),
                static_cast<double>(value.y), static_cast<double>(value.z), static_cast<double>(value.w));
  ReportNotFinite(operation, text);
  return true;
}

void Rigidbody::SetMass(float value) {
  // Written as !(value > 0) so that NaN is refused along with zero and negative values; infinity
  // needs the second test.
  if (!(value > 0.0f) || !std::isfinite(value)) {
    const std::string name = IsAttached() ? GetSceneObject().Name() : std::string("(no object)");
    Diagnostics::Error("rigid body '" + name + "': SetMass refused " + std::to_string(value) +
                       "; a mass must be positive and finite");
    return;
  }
  // Reaches Bullet in SyncIn, which compares this with the mass the entry was set up with.
  mass = value;
}

void Rigidbody::SetIsKinematic(bool kinematic) {
  if (isKinematic == kinematic) return;
  isKinematic = kinematic;
  // The body is set up again as the other kind before the next step.
  if (_entry) _entry->dirty = true;
}

RigidbodyConstraints Rigidbody::Constraints() const {
  RigidbodyConstraints flags = RigidbodyConstraints::None;
  for (RigidbodyConstraints flag : constraints) flags = flags | flag;
  return flags;
}

void Rigidbody::SetConstraints(RigidbodyConstraints flags) {
  constraints.clear();
  // Tests the flags 2, 4, 8, 16, 32 and 64 in turn: 2 | 8 gives a list of two entries, and other
  // bits are dropped.
  for (std::uint32_t bit = 1; bit <= 6; ++bit) {
    const auto flag = static_cast<RigidbodyConstraints>(1u << bit);
    if (HasFlag(flags, flag)) constraints.push_back(flag);
  }
}

void Rigidbody::SetVelocity(const Vector3& velocity) {
  if (Refuse("SetVelocity", velocity)) return;
  _velocity = velocity;
  _velocityChanged = true;
}

void Rigidbody::SetAngularVelocity(const Vector3& velocity) {
  if (Refuse("SetAngularVelocity", velocity)) return;
  _angularVelocity = velocity;
  _velocityChanged = true;
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  // The value is checked before the kinematic test, so a bad one is reported for a kinematic body
  // too, which otherwise ignores forces.
  if (Refuse("AddForce", force) || isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      _force += force;
      break;
    case ForceMode::Acceleration:
      _acceleration += force;
      break;
    case ForceMode::Impulse:
      // An impulse of 10 on a mass of 2 adds 5 to the velocity; a mass field that is zero or
      // negative counts as 1, avoiding a division by zero.
      _velocity += force / (mass > 0.0f ? mass : 1.0f);
      _velocityChanged = true;
      break;
    case ForceMode::VelocityChange:
      _velocity += force;
      _velocityChanged = true;
      break;
  }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
  // Checked here first so the report names this method; the turn into world axes uses the rotation
  // at the time of the call, not at the step.
  if (Refuse("AddRelativeForce", force)) return;
  AddForce(Rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (Refuse("AddTorque", torque) || isKinematic) return;
  switch (mode) {
    case ForceMode::Force:
      _torque += torque;
      break;
    case ForceMode::Acceleration:
      _angularAcceleration += torque;
      break;
    case ForceMode::Impulse: {
      PhysicsInternal::World* world = Physics::FindWorld();
      // An impulse turns into angular velocity through the body's inertia in its present rotation,
      // which the world can give once the body is built.
      const std::optional<Vector3> change = world ? world->InverseInertiaTimes(*this, Rotation(), torque) : std::nullopt;
      if (change) {
        _angularVelocity += *change;
        _velocityChanged = true;
      } else {
        _torqueImpulse += torque;  // the body is not built yet: its inertia is known at the next step
      }
      break;
    }
    case ForceMode::VelocityChange:
      _angularVelocity += torque;
      _velocityChanged = true;
      break;
  }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
  if (Refuse("AddRelativeTorque", torque)) return;
  AddTorque(Rotation() * torque, mode);
}

Vector3 Rigidbody::Position() const { return GetTransform().Position(); }
Quaternion Rigidbody::Rotation() const { return GetTransform().Rotation(); }

void Rigidbody::SetPosition(const Vector3& position) {
  if (Refuse("SetPosition", position)) return;
  GetTransform().SetPosition(position);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
  if (Refuse("SetRotation", rotation)) return;
  GetTransform().SetRotation(rotation);
}

void Rigidbody::MovePosition(const Vector3& position) {
  if (Refuse("MovePosition", position)) return;
  if (!isKinematic) {
    SetPosition(position);
    return;
  }
  // Waits for SyncIn, so that the step starts from the old pose and sweeps to this one; a later
  // call before then replaces it.
  _movePosition = position;
  _hasMovePosition = true;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
  if (Refuse("MoveRotation", rotation)) return;
  if (!isKinematic) {
    SetRotation(rotation);
    return;
  }
  _moveRotation = glm::normalize(rotation);
  _hasMoveRotation = true;
}

void Rigidbody::CopySettingsFrom(const Rigidbody& other, bool withVelocities) {
  mass = other.mass;
  drag = other.drag;
  angularDrag = other.angularDrag;
  useGravity = other.useGravity;
  // Goes through the setter to mark the entry dirty; the plain fields need no mark, since SyncIn
  // reads or compares them itself.
  SetIsKinematic(other.isKinematic);
  constraints = other.constraints;
  if (withVelocities) {
    _velocity = other._velocity;
    _angularVelocity = other._angularVelocity;
    _velocityChanged = true;
  }
}

}  // namespace Engine
