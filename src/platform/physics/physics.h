#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_types.h"

namespace Engine {

class Runtime;
struct ProjectSettings;
namespace PhysicsInternal {
class World;
}

// The physics world of the current runtime, for game code: gravity, which layers ignore each
// other, and ray queries. The world is made on first use and lives as long as its runtime.
//
// Each fixed step of the frame loop the world brings its bodies in line with their transforms,
// steps, writes dynamic bodies back, and gathers what touches what; the trigger and collision
// events of the step are dispatched right after it, in a stable order (see docs/headless.md for
// the trace lines).
//
// What it costs follows what moves. A body at rest sleeps (is not stepped) until something
// moves, pushes or touches it; a kinematic body sleeps too once it has stood still, and its next
// move wakes what rests on it. Bodies a loaded scene starts with that are still after their
// first step sleep at once. A dynamic body fallen more than 10 units below every static
// collider is switched off (trace: physics.fall): it would otherwise fall and be stepped for as
// long as the scene lasts.
class Physics {
public:
  static Vector3 Gravity();
  static void SetGravity(const Vector3& gravity);

  // Layers that ignore each other have neither contacts nor trigger events; taking effect at once
  // (pairs touching now end without exit events). A layer may ignore itself.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The ignored pairs of the project's settings.
  static void ApplyProjectSettings(const ProjectSettings& settings);

  // The nearest collider on a layer of the mask that the ray meets within maxDistance. The
  // direction need not be of unit length; a zero direction meets nothing.
  static std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                           float maxDistance = 1e30f, std::uint32_t layerMask = Layers::All,
                                           QueryTriggers triggers = QueryTriggers::Ignore);
  // Every collider the ray meets, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance = 1e30f, std::uint32_t layerMask = Layers::All,
                                            QueryTriggers triggers = QueryTriggers::Ignore);

  // The current runtime's world, made and plugged into the frame loop on first use.
  static PhysicsInternal::World& World();
  // The world if one was made, else none.
  static PhysicsInternal::World* FindWorld();
};

}  // namespace Engine
