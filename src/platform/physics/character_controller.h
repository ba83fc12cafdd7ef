#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

namespace PhysicsInternal {
struct CharacterEntry;
class World;
}  // namespace PhysicsInternal

// A capsule that moves only when told to: Move slides it along solid colliders, climbs steps up
// to stepOffset, refuses slopes steeper than slopeLimit and tells whether it stands on the
// ground. It is not a rigid body: gravity is the caller's business. Dynamic bodies bump into it;
// it reports no contact events. The capsule stands upright along the world's y axis.
class CharacterController final : public Component {
public:
  // Authored.
  float radius = 0.5f;
  float height = 2.0f;       // end to end, at least 2 × radius
  Vector3 center{0.0f};      // of the capsule, relative to the object's position
  float slopeLimit = 45.0f;  // degrees: steeper ground is a wall
  float stepOffset = 0.3f;   // the highest step it climbs without help
  float skinWidth = 0.01f;   // the gap it keeps to what it touches

  // Moves by a world displacement and returns where the move was stopped, if anywhere.
  enum CollisionFlags : unsigned { None = 0, Sides = 1, Above = 2, Below = 4 };
  unsigned Move(const Vector3& displacement);
  // Whether the last Move ended on walkable ground.
  bool IsGrounded() const { return _grounded; }
  // The displacement the last Move actually made.
  Vector3 LastMotion() const { return _lastMotion; }

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsInternal::World;
  PhysicsInternal::CharacterEntry* _entry = nullptr;
  bool _grounded = false;
  Vector3 _lastMotion{0.0f};
};

}  // namespace Engine
