/*
 * Enters and removes colliders in the physics world as they are switched on and off, finds the
 * body a collider belongs to, and copies authored settings shape by shape.
 */
#include "platform/physics/collider.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

void Collider::OnEnable() {
  if (Runtime::Exists()) Physics::World().AddCollider(*this);
}

void Collider::OnDisable() {
  if (PhysicsInternal::World* world = Physics::FindWorld()) world->RemoveCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!_entry) return nullptr;
  for (const SceneObject* at = &GetSceneObject(); at; at = at->Parent()) {
    for (const auto& component : at->Components()) {
      // A body out of the world is passed over and the climb goes on: with a disabled body here
      // and an enabled one on the parent, the parent's is returned.
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->IsInWorld()) return body;
    }
  }
  return nullptr;
}

void Collider::CopySettingsFrom(const Collider& other) {
  isTrigger = other.isTrigger;
  center = other.center;
  // The shape's own fields are copied only after this call, so they must not be relied on while
  // enabling.
  SetEnabled(other.Enabled());
}

void BoxCollider::CopySettingsFrom(const BoxCollider& other) {
  Collider::CopySettingsFrom(other);
  size = other.size;
}

void SphereCollider::CopySettingsFrom(const SphereCollider& other) {
  Collider::CopySettingsFrom(other);
  radius = other.radius;
}

void CapsuleCollider::CopySettingsFrom(const CapsuleCollider& other) {
  Collider::CopySettingsFrom(other);
  radius = other.radius;
  height = other.height;
  direction = other.direction;
}

void ConvexHullCollider::CopySettingsFrom(const ConvexHullCollider& other) {
  Collider::CopySettingsFrom(other);
  // `prepared` is not copied; the target keeps its own.
  points = other.points;
}

}  // namespace Engine
