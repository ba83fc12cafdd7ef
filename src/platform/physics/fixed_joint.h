#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace Engine {

class Rigidbody;
namespace PhysicsInternal {
struct JointEntry;
class World;
}  // namespace PhysicsInternal

// Holds the Rigidbody on its object fixed to another body, or to the world when connectedBody is
// empty, in the relative pose they have when the joint is made. The two bodies do not collide
// with each other. Destroying or switching off the component frees the body at once.
class FixedJoint final : public Component {
public:
  // Authored.
  Ref<Rigidbody> connectedBody;

  Rigidbody* ConnectedBody() const { return connectedBody.Get(); }
  // Takes effect before the next step, from the poses the bodies have then.
  void SetConnectedBody(Rigidbody* body);
  // Whether the joint holds now (both bodies are in the world).
  bool IsActive() const;

  void OnEnable() override;
  void OnDisable() override;

private:
  friend class PhysicsInternal::World;
  PhysicsInternal::JointEntry* _entry = nullptr;
};

}  // namespace Engine
