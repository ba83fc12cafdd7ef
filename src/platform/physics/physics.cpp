/*
 * Forwards game code's static physics calls to the world of the current runtime. Each call first
 * checks that a runtime exists; without one it logs an error and gives a neutral answer instead of
 * reaching World(), which makes the world on first use. The lookups on hit and collision records
 * go through references and return null when the reference is empty.
 */
#include "platform/physics/physics.h"

#include <string>

#include "platform/assets/project_settings.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/world.h"

namespace Engine {

namespace {
// The world lives with a runtime; without one there is nothing to ask.
bool HasWorld(const char* operation) {
  if (Runtime::Exists()) return true;
  Diagnostics::Error(std::string("Physics.") + operation + " needs a running engine; nothing was done");
  return false;
}
}  // namespace

// Without a runtime the error is logged and the caller still gets a downward 9.81 rather than
// zero.
Vector3 Physics::Gravity() { return HasWorld("Gravity") ? World().Gravity() : Vector3(0.0f, -9.81f, 0.0f); }
void Physics::SetGravity(const Vector3& gravity) {
  if (HasWorld("SetGravity")) World().SetGravity(gravity);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (HasWorld("IgnoreLayerCollision")) World().IgnoreLayers(layerA, layerB, ignore);
}
bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
  // The && stops before World() when there is no runtime, so the answer is then false.
  return HasWorld("GetIgnoreLayerCollision") && World().IgnoresLayers(layerA, layerB);
}

void Physics::ApplyProjectSettings(const ProjectSettings& settings) {
  // Only adds ignored pairs: a pair the settings leave out keeps the state it already has.
  for (const auto& [a, b] : settings.ignoredLayerPairs) IgnoreLayerCollision(a, b, true);
}

std::optional<RaycastHit> Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                           std::uint32_t layerMask, QueryTriggers triggers) {
  if (!HasWorld("Raycast")) return std::nullopt;
  return World().Raycast(origin, direction, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                            std::uint32_t layerMask, QueryTriggers triggers) {
  if (!HasWorld("RaycastAll")) return {};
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
