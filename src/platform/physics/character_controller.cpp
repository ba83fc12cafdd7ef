/*
 * Keeps a character registered with the physics world while it is enabled and hands its moves to
 * that world, which gets the grounded flag and last motion to fill in.
 */
#include "platform/physics/character_controller.h"

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

void CharacterController::OnEnable() {
  if (Runtime::Exists()) Physics::World().AddCharacter(*this);
}

void CharacterController::OnDisable() {
  if (PhysicsInternal::World* world = Physics::FindWorld()) world->RemoveCharacter(*this);
}

unsigned CharacterController::Move(const Vector3& displacement) {
  // A refused move returns early: position, grounded flag and last motion stay as the previous
  // Move left them.
  if (!PhysicsInternal::IsFinite(displacement)) {
    Diagnostics::Error("character controller '" + (IsAttached() ? GetSceneObject().Name() : std::string("(no object)")) +
                       "': Move refused a displacement that is not finite");
    return None;
  }
  PhysicsInternal::World* world = Physics::FindWorld();
  if (!world || !_entry) {
    // Off, or outside a loaded scene: nothing to collide with.
    GetTransform().Translate(displacement);
    // The displacement is applied in full, so it is also the motion made; no ground was tested,
    // hence not grounded.
    _lastMotion = displacement;
    _grounded = false;
    return None;
  }
  return world->MoveCharacter(*this, displacement, _grounded, _lastMotion);
}

}  // namespace Engine
