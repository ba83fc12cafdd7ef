// Where the physics world plugs into the frame loop: made on first use, stepped in each fixed
// step, its events dispatched right after, and gone with its runtime.
#include <memory>

#include "platform/core/runtime.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

PhysicsInternal::World& Physics::World() {
  if (PhysicsInternal::World* world = PhysicsInternal::World::Current()) return *world;
  Runtime& runtime = Runtime::Current();
  auto world = std::make_shared<PhysicsInternal::World>();
  // The hooks own the world, so it goes when the runtime drops them (after its scenes unloaded).
  runtime.AddHook(FrameHook::PhysicsStep, [world, &runtime] {
    world->Step(static_cast<float>(runtime.GetClock().fixedDeltaTime));
  });
  runtime.AddHook(FrameHook::PhysicsEvents, [world] { world->DispatchEvents(); });
  return *world;
}

PhysicsInternal::World* Physics::FindWorld() { return PhysicsInternal::World::Current(); }

}  // namespace Engine
