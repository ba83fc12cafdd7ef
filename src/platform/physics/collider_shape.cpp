// Building a collider's Bullet shape from its authored values, and the one message for values
// no shape can be built from.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/world.h"

namespace Engine::PhysicsInternal {
namespace {

std::string NameOf(const Component& component) {
  return component.IsAttached() ? component.GetSceneObject().Name() : std::string("(no object)");
}

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

}  // namespace

// Gathers what the shape is built from, apart from a hull's points. The static casts rely on
// Shape() naming the collider's real class. Each shape packs dimensions its own way, and
// BuildShape must unpack it alike: a box its edge lengths, a sphere its radius in x, a capsule its
// radius, height and axis.
ShapeKey MakeShapeKey(const Collider& collider) {
  ShapeKey key;
  key.shape = collider.Shape();
  key.center = collider.center;
  key.scale = collider.GetTransform().LossyScale();
  switch (key.shape) {
    case ColliderShape::Box:
      key.dimensions = static_cast<const BoxCollider&>(collider).size;
      break;
    case ColliderShape::Sphere:
      key.dimensions = Vector3(static_cast<const SphereCollider&>(collider).radius, 0.0f, 0.0f);
      break;
    case ColliderShape::Capsule: {
      const auto& capsule = static_cast<const CapsuleCollider&>(collider);
      key.dimensions = Vector3(capsule.radius, capsule.height, static_cast<float>(capsule.direction));
      break;
    }
    // A hull leaves dimensions at its default; BuildShape copies the points into hullSource
    // instead.
    case ColliderShape::ConvexHull:
      break;
  }
  return key;
}

// Builds from entry.key, so the key must be current before the call. On failure the entry is left
// without a shape and the result is false.
bool BuildShape(ColliderEntry& entry) {
  const Collider& collider = *entry.collider;
  entry.shape.reset();
  entry.minHalfExtent = 0.0f;
  const ShapeKey& key = entry.key;
  const Vector3 scale = glm::abs(key.scale);
  const bool collapsed = scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f;
  const char* problem = collapsed ? "a scale of 0" : nullptr;
  // Tested before the switch because NaN compares false with everything and would slip past the
  // "<= 0" checks below.
  if (!IsFinite(key.center) || !IsFinite(key.dimensions) || !IsFinite(scale)) problem = "a centre, size or scale that is not finite";
  if (!problem) {
    switch (key.shape) {
      case ColliderShape::Box: {
        const Vector3 half = glm::abs(key.dimensions * scale) * 0.5f;
        // The raw size is tested as well because abs has already hidden its sign in half; half
        // itself can still underflow to 0.
        if (key.dimensions.x <= 0.0f || key.dimensions.y <= 0.0f || key.dimensions.z <= 0.0f || half.x <= 0.0f ||
            half.y <= 0.0f || half.z <= 0.0f) {
          problem = "a size that is not positive";
          break;
        }
        auto box = std::make_unique<btBoxShape>(ToBullet(half));
        entry.minHalfExtent = std::min({half.x, half.y, half.z});
        // The margin shrinks with thin boxes: a smallest half extent of 0.02 gives 0.005, while
        // from 0.16 upwards it stays at 0.04.
        box->setMargin(std::min(0.04f, 0.25f * entry.minHalfExtent));
        entry.shape = std::move(box);
        break;
      }
      case ColliderShape::Sphere: {
        // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
        // becomes 1.5.
        const float radius = key.dimensions.x * std::max({scale.x, scale.y, scale.z});
        if (key.dimensions.x <= 0.0f || radius <= 0.0f) {
          problem = "a radius that is not positive";
          break;
        }
        entry.shape = std::make_unique<btSphereShape>(radius);
        entry.minHalfExtent = radius;
        break;
      }
      case ColliderShape::Capsule: {
        const int axis = static_cast<int>(key.dimensions.z);
        if (axis < 0 || axis > 2) {
          problem = "a direction other than 0 (x), 1 (y) or 2 (z)";
          break;
        }
        // The radius follows the larger of the two scales across the axis, the height the scale
        // along it.
        const float across = axis == 0 ? MaxAbs(scale.y, scale.z) : axis == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y);
        const float radius = key.dimensions.x * across;
        const float height = key.dimensions.y * scale[axis];
        if (key.dimensions.x <= 0.0f || key.dimensions.y <= 0.0f || radius <= 0.0f) {
          problem = "a radius or height that is not positive";
          break;
        }
        // Bullet wants the length between the cap centres, not end to end. Radius 0.5 and height 2
        // leave 1; a height below twice the radius leaves 0, which is a sphere.
        const float cylinder = std::max(0.0f, height - 2.0f * radius);
        if (axis == 0) entry.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
        else if (axis == 1) entry.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
        else entry.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        entry.minHalfExtent = radius;
        break;
      }
      case ColliderShape::ConvexHull: {
        const auto& hull = static_cast<const ConvexHullCollider&>(collider);
        entry.hullSource = hull.points;
        // Worked out here unless it was prepared from these very points at this scale.
        const PreparedHull* prepared = &hull.prepared;
        // Declared outside the if because prepared may point at it until the vertices are read
        // below.
        PreparedHull worked;
        // An untouched PreparedHull has scale 0, which never matches here since collapsed scales
        // were turned away above. The signed scale is compared and used, so a negative one mirrors
        // the points.
        if (prepared->scale != key.scale || prepared->source != hull.points) {
          worked = PrepareHull(hull.points, key.scale);
          prepared = &worked;
        }
        if (prepared->problem) {
          problem = prepared->problem;
          break;
        }
        // A null problem guarantees at least 4 vertices, so taking the address of the first is
        // valid.
        auto shape = std::make_unique<btConvexHullShape>(&prepared->vertices[0].x,
                                                         static_cast<int>(prepared->vertices.size()), sizeof(Vector3));
        btVector3 low, high;
        shape->getAabb(btTransform::getIdentity(), low, high);
        const btVector3 half = (high - low) * 0.5f;
        // Bullet's box around a hull includes the margin, so it is taken off to get the bare half
        // extent.
        entry.minHalfExtent = std::max(0.0f, std::min({half.x(), half.y(), half.z()}) - shape->getMargin());
        if (entry.minHalfExtent <= 0.0f) {
          problem = "hull points that span no volume";
          break;
        }
        shape->setMargin(std::min(0.01f, 0.1f * entry.minHalfExtent));
        entry.shape = std::move(shape);
        break;
      }
    }
  }
  if (problem) {
    entry.shape.reset();
    // Scaled to nothing (a shrinking effect, say) is no authoring fault: it just touches nothing.
    if (!collapsed && !entry.shapeReported) {
      entry.shapeReported = true;
      Diagnostics::Error("collider on '" + NameOf(collider) + "' has " + problem + "; it touches nothing");
    }
    return false;
  }
  // Cleared on success, so values that turn bad again later are reported again.
  entry.shapeReported = false;
  // ShapesMayTouch reads this pointer back to find the layer, so the entry must not move while its
  // shape is in use.
  entry.shape->setUserPointer(&entry);
  return true;
}

}  // namespace Engine::PhysicsInternal
