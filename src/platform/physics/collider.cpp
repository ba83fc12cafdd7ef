#include "platform/physics/collider.h"

#include <LinearMath/btConvexHull.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/physics.h"
#include "platform/physics/world.h"

namespace Engine {

void Collider::OnEnable() {
  if (Runtime::Exists()) Physics::World().AddCollider(*this);
}

void Collider::OnDisable() {
  if (PhysicsInternal::World* world = Physics::FindWorld()) world->RemoveCollider(*this);
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!_entry) return nullptr;
  for (const SceneObject* at = &GetSceneObject(); at; at = at->Parent()) {
    for (const auto& component : at->Components()) {
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->IsInWorld()) return body;
    }
  }
  return nullptr;
}

void Collider::CopySettingsFrom(const Collider& other) {
  isTrigger = other.isTrigger;
  center = other.center;
  SetEnabled(other.Enabled());
}

void BoxCollider::CopySettingsFrom(const BoxCollider& other) {
  Collider::CopySettingsFrom(other);
  size = other.size;
}

void SphereCollider::CopySettingsFrom(const SphereCollider& other) {
  Collider::CopySettingsFrom(other);
  radius = other.radius;
}

void CapsuleCollider::CopySettingsFrom(const CapsuleCollider& other) {
  Collider::CopySettingsFrom(other);
  radius = other.radius;
  height = other.height;
  direction = other.direction;
}

void ConvexHullCollider::CopySettingsFrom(const ConvexHullCollider& other) {
  Collider::CopySettingsFrom(other);
  points = other.points;
}

PreparedHull PrepareHull(std::vector<Vector3> source, const Vector3& scale) {
  PreparedHull prepared;
  prepared.scale = scale;
  std::vector<btVector3> points;
  points.reserve(source.size());
  bool finite = true;
  for (const Vector3& p : source) {
    finite = finite && PhysicsInternal::IsFinite(p);
    points.push_back(PhysicsInternal::ToBullet(p * scale));
  }
  prepared.source = std::move(source);
  if (!finite) {
    prepared.problem = "hull points that are not finite";
    return prepared;
  }
  if (points.size() < 4) {
    prepared.problem = "fewer than 4 hull points";
    return prepared;
  }
  HullDesc description(QF_TRIANGLES, static_cast<unsigned>(points.size()), points.data());
  description.mMaxVertices = static_cast<unsigned>(ConvexHullCollider::MaxHullPoints);
  HullLibrary library;
  HullResult result;
  if (library.CreateConvexHull(description, result) != QE_OK || result.mNumOutputVertices < 4) {
    prepared.problem = "hull points that span no volume";
    return prepared;
  }
  prepared.vertices.reserve(result.mNumOutputVertices);
  for (unsigned i = 0; i < result.mNumOutputVertices; ++i) {
    prepared.vertices.push_back(PhysicsInternal::FromBullet(result.m_OutputVertices[i]));
  }
  library.ReleaseResult(result);
  prepared.problem = nullptr;
  return prepared;
}

}  // namespace Engine
