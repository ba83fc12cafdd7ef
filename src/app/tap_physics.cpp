/*
 * Gives the tap recogniser a ray caster that asks the physics world what a ray hits.
 */
#include "app/tap_physics.h"

#include "platform/core/scene_object.h"
#include "platform/input/taps.h"
#include "platform/media/camera.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"

namespace App {

void ConnectTapsToPhysics() {
  Engine::Taps::Current().SetRayCaster(
      [](const Engine::Ray& ray, float maxDistance) -> std::optional<Engine::TapRayHit> {
        const std::optional<Engine::RaycastHit> hit = Engine::Physics::Raycast(ray.origin, ray.direction, maxDistance);
        if (!hit) return std::nullopt;
        Engine::SceneObject* object = hit->GetSceneObject();
        // A tap needs an object to land on, so a hit without one counts as a miss.
        if (!object) return std::nullopt;
        return Engine::TapRayHit{object, hit->point, hit->distance};
      });
}

}  // namespace App
