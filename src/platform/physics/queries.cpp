// Queries of the physics world: rays, and the character controller's moves by sweeping its
// capsule.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"

namespace Engine::PhysicsInternal {
namespace {

// Span cuts a ray's reach to this, so an infinite maxDistance still gives Bullet a finite end
// point. Without the cut, a zero direction component times infinity would make the end NaN.
constexpr float FarthestRay = 1e6f;

// One accepted hit of a ray: fraction runs from 0 at the ray's start to 1 at its end, the normal
// is in world space, and a null collider means nothing was hit.
struct RayHitRecord {
  ColliderEntry* collider = nullptr;
  float fraction = 0.0f;
  Vector3 normal{0.0f};
};

// Filters twice: needsCollision turns away whole objects before the exact test, and
// addSingleResult asks about the one collider hit, since a body's parts can differ in layer and
// trigger flag.
struct RayCallback final : btCollisionWorld::RayResultCallback {
  RayCallback(const World& world, std::uint32_t mask, QueryTriggers triggers, bool all)
      : _world(world), _mask(mask), _triggers(triggers), _all(all) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* tag = static_cast<const ObjectTag*>(static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!tag || tag->character) return false;
    if (tag->collider) return Accepts(*tag->collider);
    return tag->body && !tag->body->parts.empty();
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
    // For a compound shape Bullet puts the child's index here; a hit without shape info gives -1,
    // which Resolve accepts where there is one collider to choose from.
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* collider = _world.ResolveForQuery(result.m_collisionObject, child);
    // Returning the unchanged fraction leaves the ray's reach alone, so a refused collider does
    // not hide what lies behind it.
    if (!collider || !Accepts(*collider)) return m_closestHitFraction;
    Vector3 normal = FromBullet(result.m_hitNormalLocal);
    if (!normalInWorldSpace) normal = FromBullet(result.m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal);
    const RayHitRecord record{collider, result.m_hitFraction, normal};
    if (_nearestOnly) {
      // Uses the order that RaycastAll sorts by, so Raycast gives the hit that would come first in
      // that list, even when two fractions are equal.
      if (!nearest.collider || Before(record, nearest)) nearest = record;
    } else {
      hits.push_back(record);
    }
    m_collisionObject = result.m_collisionObject;
    // With _all set the closest fraction stays at its initial 1, so Bullet goes on reporting hits
    // beyond this one.
    if (!_all) m_closestHitFraction = result.m_hitFraction;
    return m_closestHitFraction;
  }
  bool Accepts(const ColliderEntry& collider) const {
    if (collider.trigger && _triggers == QueryTriggers::Ignore) return false;
    return (_mask & Layers::Mask(collider.layer)) != 0;
  }

  // Nearer first; at the same distance, the collider made first.
  static bool Before(const RayHitRecord& x, const RayHitRecord& y) {
    // The serial breaks ties, so the result does not depend on the order in which Bullet visits
    // objects: with both fractions at 0.25, serial 3 comes before serial 7.
    return x.fraction != y.fraction ? x.fraction < y.fraction : x.collider->serial < y.collider->serial;
  }

  std::vector<RayHitRecord> hits;
  // With _nearestOnly, the first of the sorted hits is kept here instead, so a ray allocates nothing.
  RayHitRecord nearest;
  bool _nearestOnly = false;
  const World& _world;
  std::uint32_t _mask;
  QueryTriggers _triggers;
  bool _all;
};

// The nearest solid a character's capsule meets, ignoring the character's own colliders.
struct CharacterSweep final : btCollisionWorld::ConvexResultCallback {
  CharacterSweep(const World& world, const CharacterEntry& self) : _world(world), _self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
    if (!tag || tag->character) return false;
    if (tag->collider) return Accepts(*tag->collider);
    return tag->body && !tag->body->parts.empty();
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderEntry* collider = _world.ResolveForQuery(result.m_hitCollisionObject, child);
    if (!collider || !Accepts(*collider)) return m_closestHitFraction;
    // The nearest hit wins, and of two at the same fraction the one heard first. Lowering
    // m_closestHitFraction below also lets Bullet skip what lies farther along.
    if (result.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = result.m_hitFraction;
    normal = normalInWorldSpace ? result.m_hitNormalLocal
                                : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    point = result.m_hitPointLocal;
    hit = true;
    return m_closestHitFraction;
  }
  bool Accepts(const ColliderEntry& collider) const {
    if (collider.trigger) return false;
    if (_world.IgnoresLayers(collider.layer, _self.layer)) return false;
    const SceneObject& own = _self.controller->GetSceneObject();
    const SceneObject& at = collider.collider->GetSceneObject();
    return &at != &own && !at.IsDescendantOf(own);
  }

  bool hit = false;
  btVector3 normal{0, 1, 0};
  btVector3 point{0, 0, 0};
  const World& _world;
  const CharacterEntry& _self;
};

}  // namespace

ColliderEntry* World::ResolveForQuery(const btCollisionObject* object, int childIndex) const {
  return Resolve(object, childIndex);
}

namespace {

// A ray's reach, or nothing for a ray that cannot be cast.
struct RaySpan {
  Vector3 unit{0.0f};
  float distance = 0.0f;
};

// The direction gives only the heading: (0, -2, 0) with maxDistance 5 becomes unit (0, -1, 0) and
// distance 5, not 10.
std::optional<RaySpan> Span(const Vector3& origin, const Vector3& direction, float maxDistance) {
  const float length = glm::length(direction);
  // The comparisons are negated so that NaN, for which > is false, is refused as well.
  if (!IsFinite(origin) || !IsFinite(direction) || !(length > 1e-12f) || !(maxDistance > 0.0f)) return std::nullopt;
  return RaySpan{direction / length, std::min(maxDistance, FarthestRay)};
}

RaycastHit MakeHit(const RayHitRecord& record, const Vector3& origin, const RaySpan& span) {
  RaycastHit hit;
  hit.collider = Ref<Collider>(record.collider->collider);
  hit.rigidbody = Ref<Rigidbody>(record.collider->body ? record.collider->body->rigidbody : nullptr);
  hit.distance = record.fraction * span.distance;
  hit.point = origin + span.unit * hit.distance;
  hit.normal = glm::length(record.normal) > 0.0f ? glm::normalize(record.normal) : record.normal;
  return hit;
}

}  // namespace

std::vector<RaycastHit> World::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                          std::uint32_t mask, QueryTriggers triggers) {
  std::vector<RaycastHit> found;
  const std::optional<RaySpan> span = Span(origin, direction, maxDistance);
  if (!span) return found;
  // Takes in transforms changed since the last step; without it the ray would meet objects where
  // they used to be.
  PrepareForQuery();
  RayCallback callback(*this, mask, triggers, true);
  _world->rayTest(ToBullet(origin), ToBullet(origin + span->unit * span->distance), callback);
  std::sort(callback.hits.begin(), callback.hits.end(), &RayCallback::Before);
  for (const RayHitRecord& record : callback.hits) found.push_back(MakeHit(record, origin, *span));
  return found;
}

std::optional<RaycastHit> World::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                         std::uint32_t mask, QueryTriggers triggers) {
  const std::optional<RaySpan> span = Span(origin, direction, maxDistance);
  if (!span) return std::nullopt;
  PrepareForQuery();
  // Every hit is heard, as for RaycastAll, and the first of them in its order kept.
  RayCallback callback(*this, mask, triggers, true);
  callback._nearestOnly = true;
  _world->rayTest(ToBullet(origin), ToBullet(origin + span->unit * span->distance), callback);
  if (!callback.nearest.collider) return std::nullopt;
  return MakeHit(callback.nearest, origin, *span);
}

// Works out the end position with attempt, which sweeps the capsule without touching the
// transform, and writes the pose once at the end. The returned flags tell on which sides it was
// stopped.
unsigned World::MoveCharacter(CharacterController& controller, const Vector3& displacement, bool& grounded,
                              Vector3& moved) {
  Transform& transform = controller.GetTransform();
  const Vector3 start = transform.Position();
  CharacterEntry* entry = controller._entry;
  // A controller without an entry has no capsule to sweep, so it moves the full way unhindered and
  // counts as not grounded.
  if (!entry) {
    transform.SetPosition(start + displacement);
    moved = displacement;
    grounded = false;
    return CharacterController::None;
  }
  PrepareForQuery();
  const CharacterEntry& self = *entry;
  const float skin = std::max(0.0f, controller.skinWidth);
  const float stepOffset = std::max(0.0f, controller.stepOffset);
  // The slope limit as a cosine, to compare with a normal's upward part: a limit of 60 degrees
  // gives 0.5, and a normal leaning further has a smaller dot product with up.
  const float walkable = std::cos(glm::radians(std::clamp(controller.slopeLimit, 0.0f, 90.0f)));
  const Vector3 up = Axis::Up;

  // Written by sweep when it hits and read by standsOn and the step height test, so those must
  // follow a sweep that hit.
  Vector3 contact(0.0f);
  // How far the capsule at `from` gets towards `to`, and the normal and point of what stops it.
  auto sweep = [&](const Vector3& from, const Vector3& to, Vector3& normal) -> float {
    if (glm::length(to - from) < 1e-7f) return 1.0f;
    CharacterSweep callback(*this, self);
    _world->convexSweepTest(self.shape.get(), btTransform(btQuaternion::getIdentity(), ToBullet(from)),
                            btTransform(btQuaternion::getIdentity(), ToBullet(to)), callback);
    if (!callback.hit) return 1.0f;
    normal = glm::normalize(FromBullet(callback.normal));
    contact = FromBullet(callback.point);
    return callback.m_closestHitFraction;
  };
  // Standing on an edge, the capsule's contact normal leans; the face just past the contact, away
  // from the capsule, says whether the ground there is walkable.
  auto standsOn = [&](const Vector3& normal, const Vector3& capsuleCenter) -> bool {
    if (glm::dot(normal, up) >= walkable) return true;
    Vector3 outward = contact - capsuleCenter;
    outward.y = 0.0f;
    if (glm::length(outward) < 1e-6f) return false;
    // The probe starts 0.06 above the contact and 0.02 beyond it, and its ray goes down 0.12: for
    // a contact at height 1 it looks from 1.06 to 0.94.
    const Vector3 probe = contact + up * 0.06f + glm::normalize(outward) * 0.02f;
    const std::optional<RaycastHit> face = Raycast(probe, -up, 0.12f, Layers::All, QueryTriggers::Ignore);
    return face && glm::dot(face->normal, up) >= walkable;
  };
  // Moves as far as the sweep allows, keeping the skin's gap; returns the normal hit, if any.
  auto advance = [&](Vector3& at, const Vector3& motion, Vector3& normal) -> bool {
    const float length = glm::length(motion);
    if (length < 1e-7f) return false;
    // Swept a skin further, so what lies just past the end stops the move too.
    const Vector3 direction = motion / length;
    const float reach = length + skin;
    const float fraction = sweep(at, at + direction * reach, normal);
    if (fraction >= 1.0f) {
      at += motion;
      return false;
    }
    // With length 1, skin 0.1 and fraction 0.5, the hit is at 0.55 and the capsule moves 0.45.
    // Starting closer than the skin gives 0, not a move backwards.
    at += direction * std::max(0.0f, std::min(length, fraction * reach - skin));
    return true;
  };

  const Vector3 horizontal(displacement.x, 0.0f, displacement.z);
  const float rise = std::max(0.0f, displacement.y);
  const float fall = std::max(0.0f, -displacement.y);
  const bool wasGrounded = controller._grounded;

  auto attempt = [&](bool allowStep, unsigned& flags, bool& onGround, bool& steepLanding) -> Vector3 {
    flags = CharacterController::None;
    onGround = false;
    steepLanding = false;
    Vector3 at = start + controller.center;
    Vector3 normal(0.0f);
    // Up by the step height (so low steps pass under), then across, then down again.
    float lifted = 0.0f;
    if (allowStep && glm::length(horizontal) > 1e-7f && stepOffset > 0.0f) {
      const Vector3 before = at;
      if (advance(at, up * stepOffset, normal)) flags |= CharacterController::Above;
      // The height really gained: under a ceiling it is less than stepOffset, and the way down
      // must undo just this much.
      lifted = at.y - before.y;
    }
    if (rise > 0.0f && advance(at, up * rise, normal)) flags |= CharacterController::Above;
    Vector3 remaining = horizontal;
    // Each round goes up to an obstacle and slides what is left along it; four rounds let it slide
    // through corners while bounding the number of sweeps.
    for (int i = 0; i < 4 && glm::length(remaining) > 1e-7f; ++i) {
      const Vector3 before = at;
      if (!advance(at, remaining, normal)) break;
      flags |= CharacterController::Sides;
      remaining -= at - before;
      Vector3 plane = normal;
      if (glm::dot(normal, up) < walkable) {
        // A wall or a slope too steep: slide along it without climbing.
        plane.y = 0.0f;
        if (glm::length(plane) < 1e-6f) break;
        plane = glm::normalize(plane);
      }
      // Takes out the part going into the surface: (0.5, 0, 0.2) against a wall with normal (-1,
      // 0, 0) leaves (0, 0, 0.2).
      remaining -= plane * glm::dot(remaining, plane);
      // A walkable slope would turn the rest upwards; cutting that off leaves height to the step
      // and the rise above.
      remaining.y = std::min(remaining.y, 0.0f);
    }
    // Feels a step further down when it stood on ground and is not rising, so walking down stairs
    // keeps contact instead of launching it off each edge.
    const float snap = wasGrounded && displacement.y <= 0.0f ? stepOffset : 0.0f;
    const float down = lifted + fall;
    const float reach = down + snap + skin;
    if (reach > 1e-7f) {
      const float fraction = sweep(at, at - up * reach, normal);
      if (fraction < 1.0f) {
        const float travel = std::max(0.0f, fraction * reach - skin);
        if (travel <= down + snap) {
          at -= up * travel;
          // Higher than a step above where it started, it rode up an edge it may not climb.
          const bool tooHigh = contact.y - start.y > stepOffset + 2.0f * skin;
          // Being stopped from below is not yet standing: ground that is too high or too steep
          // counts as a side hit and sets steepLanding, which may cause the second attempt.
          if (!tooHigh && standsOn(normal, at)) {
            onGround = true;
            flags |= CharacterController::Below;
          } else {
            steepLanding = true;
            flags |= CharacterController::Sides;
          }
        } else {
          at -= up * down;
        }
      } else {
        // Nothing within reach: only the lift and the fall are taken, not the snap, so it leaves a
        // ledge at its own falling speed.
        at -= up * down;
      }
    }
    return at;
  };

  unsigned flags = CharacterController::None;
  bool onGround = false;
  bool steep = false;
  Vector3 at = attempt(true, flags, onGround, steep);
  if (steep && at.y > start.y + controller.center.y + 1e-4f) {
    // The step lifted it onto ground too steep to stand on: move again without stepping.
    at = attempt(false, flags, onGround, steep);
  }
  transform.SetPosition(at - controller.center);
  moved = transform.Position() - start;
  grounded = onGround;
  if (entry->object) entry->object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(at)));
  return flags;
}

}  // namespace Engine::PhysicsInternal
