#include "platform/physics/physics.h"

#include "platform/assets/project_settings.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace Engine {

Vector3 Physics::Gravity() { return World().Gravity(); }
void Physics::SetGravity(const Vector3& gravity) { World().SetGravity(gravity); }

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) { World().IgnoreLayers(layerA, layerB, ignore); }
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) { return World().IgnoresLayers(layerA, layerB); }

void Physics::ApplyProjectSettings(const ProjectSettings& settings) {
  for (const auto& [a, b] : settings.ignoredLayerPairs) IgnoreLayerCollision(a, b, true);
}

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           std::uint32_t layerMask, QueryTriggers triggers) {
  return World().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) {
  return World().RaycastAll(origin, direction, maxDistance, layerMask, triggers);
}

SceneObject* RaycastHit::GetSceneObject() const {
  Collider* hit = collider.Get();
  return hit ? &hit->GetSceneObject() : nullptr;
}

Transform* RaycastHit::GetTransform() const {
  SceneObject* object = GetSceneObject();
  return object ? &object->GetTransform() : nullptr;
}

Transform* Collision::GetTransform() const {
  SceneObject* object = gameObject.Get();
  return object ? &object->GetTransform() : nullptr;
}

}  // namespace Engine
