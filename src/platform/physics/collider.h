#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

class Rigidbody;
namespace PhysicsInternal {
struct ColliderEntry;
class World;
}  // namespace PhysicsInternal

enum class ColliderShape : std::uint8_t { Box, Sphere, Capsule, ConvexHull };

// A shape in the physics world, on a scene object. It belongs to the nearest enabled Rigidbody on
// its object or its ancestors (several colliders under one body make a compound body); with no
// body there it is static. Its tag and layer are those of its object, and it is scaled by the
// object's world scale.
//
// The component's enabled switch is the collider's: switching it off (or deactivating the
// object) takes the collider out of the world at once, drops its current contacts without exit
// events, and drops any event of this step not yet delivered to it. Authored fields may be set
// directly or through the setters; the world picks up changes before its next step or query.
class Collider : public Component {
public:
  // Authored.
  bool isTrigger = false;
  Vector3 center{0.0f};  // in the object's own axes, before its scale

  virtual ColliderShape Shape() const = 0;

  bool IsTrigger() const { return isTrigger; }
  void SetTrigger(bool trigger) { isTrigger = trigger; }
  const Vector3& Center() const { return center; }
  void SetCenter(const Vector3& value) { center = value; }

  // The body this collider belongs to: the nearest Rigidbody in the world on its object or its
  // ancestors; none while it is static or out of the world.
  Rigidbody* AttachedRigidbody() const;
  // Whether the collider is in the world (enabled on an active object of a loaded scene).
  bool IsInWorld() const { return _entry != nullptr; }

  // Copies the authored settings shared by every shape (trigger flag, centre, enabled switch);
  // each shape adds its own.
  void CopySettingsFrom(const Collider& other);

  void OnEnable() override;
  void OnDisable() override;

protected:
  Collider() = default;

private:
  friend class PhysicsInternal::World;
  PhysicsInternal::ColliderEntry* _entry = nullptr;
};

class BoxCollider final : public Collider {
public:
  Vector3 size{1.0f};  // full edge lengths

  ColliderShape Shape() const override { return ColliderShape::Box; }
  const Vector3& Size() const { return size; }
  void SetSize(const Vector3& value) { size = value; }
  void CopySettingsFrom(const BoxCollider& other);
};

class SphereCollider final : public Collider {
public:
  float radius = 0.5f;

  ColliderShape Shape() const override { return ColliderShape::Sphere; }
  float Radius() const { return radius; }
  void SetRadius(float value) { radius = value; }
  void CopySettingsFrom(const SphereCollider& other);
};

// A cylinder with half spheres at both ends along one of the object's axes.
class CapsuleCollider final : public Collider {
public:
  float radius = 0.5f;
  float height = 2.0f;  // end to end, the caps included; at least 2 × radius
  int direction = 1;    // 0 = x, 1 = y, 2 = z

  ColliderShape Shape() const override { return ColliderShape::Capsule; }
  void SetRadius(float value) { radius = value; }
  void SetHeight(float value) { height = value; }
  void SetDirection(int axis) { direction = axis; }
  void CopySettingsFrom(const CapsuleCollider& other);
};

// The convex hull of a point cloud in the object's own axes (cut pieces, odd shapes). Bullet's hull
// tools reduce it to at most MaxHullPoints points; fewer than 4 points, or points that span no
// volume, give no shape (the collider then touches nothing and the world says so once).
// A hull shape's vertices worked out ahead, on any thread: what the world works out from `source`
// at `scale` when it builds a hull collider's shape, or the reason there is no shape. A cut piece
// comes with one from the cut's worker, so the main thread does not work its hull out again.
struct PreparedHull {
  std::vector<Vector3> source;
  Vector3 scale{0.0f};
  std::vector<Vector3> vertices;
  const char* problem = "not prepared";
};
PreparedHull PrepareHull(std::vector<Vector3> source, const Vector3& scale);

class ConvexHullCollider final : public Collider {
public:
  static constexpr std::size_t MaxHullPoints = 64;

  std::vector<Vector3> points;
  // Not authored: used while the points and the object's world scale are still the prepared ones.
  PreparedHull prepared;

  ColliderShape Shape() const override { return ColliderShape::ConvexHull; }
  const std::vector<Vector3>& Points() const { return points; }
  // Replaces the points; the hull is rebuilt before the next step.
  void SetPoints(std::vector<Vector3> value) { points = std::move(value); }
  void CopySettingsFrom(const ConvexHullCollider& other);
};

}  // namespace Engine
