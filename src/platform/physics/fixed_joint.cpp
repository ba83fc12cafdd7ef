/*
 * Ties the joint to the physics world while it is enabled: enabling may make the world, whereas
 * disabling and asking whether it is active only look for one that already exists.
 */
#include "platform/physics/fixed_joint.h"

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

namespace Engine {

void FixedJoint::OnEnable() {
  if (Runtime::Exists()) Physics::World().AddJoint(*this);
}

void FixedJoint::OnDisable() {
  if (PhysicsInternal::World* world = Physics::FindWorld()) world->RemoveJoint(*this);
}

void FixedJoint::SetConnectedBody(Rigidbody* body) { connectedBody = Ref<Rigidbody>(body); }

bool FixedJoint::IsActive() const {
  PhysicsInternal::World* world = Physics::FindWorld();
  return world && world->JointActive(*this);
}

}  // namespace Engine
