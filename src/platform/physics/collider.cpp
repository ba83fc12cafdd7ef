#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
      // A body out of the world is passed over and the climb goes on: with a disabled body here
      // and an enabled one on the parent, the parent's is returned.
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->IsInWorld()) return body;
    }
  }
  return nullptr;
}

void Collider::CopySettingsFrom(const Collider& other) {
  isTrigger = other.isTrigger;
  center = other.center;
  // The shape's own fields are copied only after this call, so they must not be relied on while
  // enabling.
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
  // `prepared` is not copied; the target keeps its own.
  points = other.points;
}

namespace {

// The physics library's hull reduction looks at every point for each face it adds, which for a
// large cut piece (a thousand corners) costs milliseconds. A hull keeps at most MaxHullPoints
// points, so beyond that many only the farthest along as many fixed directions go to it. Pieces
// of the game's parts have fewer points and reach the library as they are.
constexpr std::size_t kMostPointsReduced = ConvexHullCollider::MaxHullPoints;

// Keeps, in their order, the points that are farthest along one of kMostPointsReduced directions
// spread evenly over the sphere; nothing changes for that many points or fewer.
void KeepExtremes(std::vector<btVector3>& points) {
  if (points.size() <= kMostPointsReduced) return;
  static const std::vector<btVector3> directions = [] {
    std::vector<btVector3> spread;
    spread.reserve(kMostPointsReduced);
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (std::size_t i = 0; i < kMostPointsReduced; ++i) {
      const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(kMostPointsReduced);
      const float radius = std::sqrt(std::max(0.0f, 1.0f - y * y));
      const float angle = golden * static_cast<float>(i);
      spread.emplace_back(radius * std::cos(angle), y, radius * std::sin(angle));
    }
    return spread;
  }();
  std::vector<char> kept(points.size(), 0);
  for (const btVector3& direction : directions) {
    std::size_t best = 0;
    btScalar farthest = points[0].dot(direction);
    for (std::size_t i = 1; i < points.size(); ++i) {
      const btScalar along = points[i].dot(direction);
      if (along > farthest) {
        farthest = along;
        best = i;
      }
    }
    kept[best] = 1;
  }
  std::size_t next = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (kept[i]) points[next++] = points[i];
  }
  points.resize(next);
}

}  // namespace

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
  KeepExtremes(points);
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
