// Where the physics world plugs into the frame loop: a module of the runtime, made on first use,
// stepped in each fixed step, its events dispatched right after, and gone with its runtime.
#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

PhysicsInternal::World& Physics::World() { return Runtime::Current().Module<PhysicsInternal::World>(); }

PhysicsInternal::World* Physics::FindWorld() { return PhysicsInternal::World::Current(); }

}  // namespace Engine
