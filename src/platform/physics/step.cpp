// One fixed step of the physics world: bodies in, Bullet's step, bodies out, sweeps of fast
// bodies, and the contacts of the step turned into enter, stay and exit events. One file past
// our usual length: the passes run in this order over the same per-step lists, and read best
// together.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/world.h"
#include "platform/trace/trace.h"

namespace Engine::PhysicsInternal {
namespace {

// A new pair needs its colliders this close; a known pair lasts while Bullet keeps any point
// (up to its breaking distance), so resting contacts do not flicker.
constexpr float EnterSeparation = 0.001f;

// Gathers every trigger or collider a fast collider's sweep passes.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
  SweepCallback(const World& world, const btCollisionObject* self, std::vector<std::pair<const btCollisionObject*, int>>& hits,
                std::vector<float>& fractions)
      : _world(world), _self(self), _hits(hits), _fractions(fractions) {}

  // The swept object already sits at the end of its path in the world, so it would meet itself if
  // not left out.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return other != _self && _world.ObjectsMayTouch(_self, other);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool) override {
    const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    _hits.emplace_back(result.m_hitCollisionObject, child);
    _fractions.push_back(result.m_hitFraction);
    return m_closestHitFraction;  // keep going: every hit counts, not just the nearest
  }

  const World& _world;
  const btCollisionObject* _self;
  std::vector<std::pair<const btCollisionObject*, int>>& _hits;
  std::vector<float>& _fractions;
};

Component::ContactMessage MessageOf(EventType type, bool trigger) {
  using Message = Component::ContactMessage;
  switch (type) {
    case EventType::Enter: return trigger ? Message::TriggerEnter : Message::CollisionEnter;
    case EventType::Stay: return trigger ? Message::TriggerStay : Message::CollisionStay;
    case EventType::Exit: break;
  }
  return trigger ? Message::TriggerExit : Message::CollisionExit;
}

const char* EventName(EventType type) {
  switch (type) {
    case EventType::Enter: return "enter";
    case EventType::Stay: return "stay";
    case EventType::Exit: return "exit";
  }
  return "";
}

}  // namespace

// The order matters: SyncIn must record each body's starting pose before Bullet moves it, SyncOut
// needs the fall limit just worked out, and Gather needs the contacts that Sweep has added. Events
// are left in _events for DispatchEvents, so no contact handler runs in here.
void World::Step(float dt) {
  _dt = dt;
  // Counted up before SyncIn, which stamps resting bodies with this number for Untouched to
  // compare in the same step.
  ++_steps;
  Prepare();
  SyncIn(dt);
  // With zero substeps Bullet takes dt as one whole step, with no clock of its own and no
  // interpolation between steps.
  _world->stepSimulation(dt, 0, dt);
  UpdateFallLimit();
  SyncOut();
  _stepContacts.clear();
  Sweep();
  Gather();
  SwitchOffFallen();
}

// Brings Bullet's poses and boxes up to the transforms without stepping, so a query sees what the
// game has moved since the last step. Forces, velocities and pending kinematic moves are left for
// SyncIn.
void World::PrepareForQuery() {
  Prepare();
  for (auto& entry : _bodies) {
    BodyEntry& body = *entry;
    if (!body.inWorld) continue;
    const Transform& transform = body.rigidbody->GetTransform();
    // Skips a sleeper only while its transform is unchanged since the stamp taken on falling
    // asleep; child colliders can move without the body's own transform telling, so bodies that
    // have them are gone through.
    if (body.asleep && !body.body->isActive() && !transform.ChangedSince(body.sleptStamp) && !body.hasChildColliders) {
      continue;  // where it fell asleep, and so are its triggers
    }
    const Vector3 position = transform.Position();
    const Quaternion rotation = transform.Rotation();
    // Exact comparison works because syncedPosition holds the transform's own value from the last
    // exchange, so a difference means the transform was moved since.
    if (position != body.syncedPosition || rotation != body.syncedRotation) {
      const btTransform pose = ToBullet(position, rotation);
      body.body->setWorldTransform(pose);
      // A kinematic body keeps its last step's pose as the start of its next move.
      if (!body.kinematic) body.body->setInterpolationWorldTransform(pose);
      body.syncedPosition = position;
      body.syncedRotation = rotation;
    }
    UpdateLocalPoses(body);
    PlaceAttachedTriggers(body);
  }
  for (auto& collider : _colliders) PlaceStatic(*collider, false);
  PlaceCharacters();
  // Rays and sweeps search Bullet's bounding boxes first, and a stale box would let them miss a
  // moved object.
  _world->updateAabbs();
}

// For a dynamic body the order is settings, pose, velocity, damping, then forces: damping thus
// works on a velocity set since the last step, and forces gathered for this step are not damped
// until the next.
void World::SyncIn(float dt) {
  for (auto& entry : _bodies) {
    BodyEntry& body = *entry;
    if (!body.inWorld) continue;
    Rigidbody& rigidbody = *body.rigidbody;
    btRigidBody& bullet = *body.body;
    Transform& transform = rigidbody.GetTransform();
    if (body.asleep) {
      // Asleep it costs nothing, until the game moves or pushes it (or a child collider moves).
      if (!bullet.isActive() && !WakeWanted(body) && !UpdateLocalPoses(body)) {
        // Marks the body as at rest when this step began, which lets Gather keep its pairs without
        // events.
        body.restingStep = _steps;
        continue;
      }
      bullet.activate(true);
      SetAsleep(body, false);
    }
    if (!body.kinematic) {
      if (rigidbody.mass != body.mass || rigidbody.useGravity != body.gravity ||
          rigidbody.Constraints() != body.constraints) {
        ApplySettings(body);
      }
      const Vector3 position = transform.Position();
      const Quaternion rotation = transform.Rotation();
      if (position != body.syncedPosition || rotation != body.syncedRotation) {
        const btTransform pose = ToBullet(position, rotation);
        bullet.setWorldTransform(pose);
        bullet.setInterpolationWorldTransform(pose);
        // The world inertia depends on the rotation, and the torque below is turned into spin
        // through it.
        bullet.updateInertiaTensor();
        body.syncedPosition = position;
        body.syncedRotation = rotation;
        body.lastGood = pose;
      }
      if (rigidbody._velocityChanged) {
        // Bullet's factors hold a zero for an axis the body is kept from moving on; setting a
        // velocity bypasses them, so they are applied here.
        bullet.setLinearVelocity(ToBullet(rigidbody._velocity) * bullet.getLinearFactor());
        bullet.setAngularVelocity(ToBullet(rigidbody._angularVelocity) * bullet.getAngularFactor());
      }
      // Dividing cannot turn the velocity round however large the drag: with drag 5 and dt 0.02, a
      // speed of 11 becomes 10.
      if (rigidbody.drag > 0.0f) bullet.setLinearVelocity(bullet.getLinearVelocity() / (1.0f + rigidbody.drag * dt));
      if (rigidbody.angularDrag > 0.0f) {
        bullet.setAngularVelocity(bullet.getAngularVelocity() / (1.0f + rigidbody.angularDrag * dt));
      }
      const float mass = body.mass > 0.0f ? body.mass : 1.0f;
      // Bullet divides by the mass, so multiplying here makes the acceleration independent of it:
      // 3 on a mass of 2 goes in as a force of 6.
      bullet.applyCentralForce(ToBullet(rigidbody._force + rigidbody._acceleration * mass));
      bullet.applyTorque(ToBullet(rigidbody._torque));
      if (rigidbody._angularAcceleration != Vector3(0.0f)) {
        bullet.setAngularVelocity(bullet.getAngularVelocity() +
                                  ToBullet(rigidbody._angularAcceleration * dt) * bullet.getAngularFactor());
      }
      if (rigidbody._torqueImpulse != Vector3(0.0f)) bullet.applyTorqueImpulse(ToBullet(rigidbody._torqueImpulse));
      // Taken before the solver changes it, so a collision's relative velocity tells how the two
      // came together, not how they parted.
      body.previousVelocity = FromBullet(bullet.getLinearVelocity());
    } else {
      // A kinematic move is swept from where the body was; a pose set on the transform is a jump
      // (a pooled card put into a hand), which passes through nothing on the way.
      const bool moves = rigidbody._hasMovePosition || rigidbody._hasMoveRotation;
      if (moves) {
        // Must be read before the new pose is set; Sweep goes from here to the end pose to find
        // triggers passed on the way.
        body.previous = bullet.getWorldTransform();
        const Vector3 position = rigidbody._hasMovePosition ? rigidbody._movePosition : transform.Position();
        const Quaternion rotation = rigidbody._hasMoveRotation ? rigidbody._moveRotation : transform.Rotation();
        transform.SetPositionAndRotation(position, rotation);
      }
      const Vector3 position = transform.Position();
      const Quaternion rotation = transform.Rotation();
      if (position != body.syncedPosition || rotation != body.syncedRotation) {
        bullet.setWorldTransform(ToBullet(position, rotation));
        body.syncedPosition = position;
        body.syncedRotation = rotation;
        bullet.activate(true);
      }
      // After a jump the start equals the landing pose, so Sweep sees no distance and skips the
      // body.
      if (!moves) body.previous = bullet.getWorldTransform();
    }
    // What was gathered is used up in one step; left in place, a single push would act again in
    // the steps after it.
    rigidbody._velocityChanged = false;
    rigidbody._hasMovePosition = false;
    rigidbody._hasMoveRotation = false;
    rigidbody._force = rigidbody._acceleration = rigidbody._torque = Vector3(0.0f);
    rigidbody._angularAcceleration = rigidbody._torqueImpulse = Vector3(0.0f);
    // Read after a teleport has been applied, so the jump itself is not swept, only the motion the
    // step adds.
    if (!body.kinematic) body.previous = bullet.getWorldTransform();
    if (UpdateLocalPoses(body)) bullet.activate(true);
    PlaceAttachedTriggers(body);
  }
  for (auto& collider : _colliders) PlaceStatic(*collider, false);
  PlaceCharacters();
}

// Takes results from Bullet to the transforms, and notices the bodies that fell asleep in this
// step. Kinematic bodies keep the pose the game gave them and get velocities only.
void World::SyncOut() {
  for (auto& entry : _bodies) {
    BodyEntry& body = *entry;
    if (!body.inWorld) continue;
    Rigidbody& rigidbody = *body.rigidbody;
    btRigidBody& bullet = *body.body;
    if (body.kinematic) {
      // Bullet works out a kinematic body's velocity from its move.
      body.previousVelocity = FromBullet(bullet.getLinearVelocity());
      rigidbody._velocity = body.previousVelocity;
      rigidbody._angularVelocity = FromBullet(bullet.getAngularVelocity());
      PlaceAttachedTriggers(body);
      continue;
    }
    if (!bullet.isActive()) {
      // Fallen asleep in this step: its pose and its zero velocities are written back once.
      if (body.asleep) continue;
    } else {
      SetAsleep(body, false);
    }
    const btTransform& pose = bullet.getWorldTransform();
    // A bad pose is replaced before anything is written to the transform, so NaN does not spread
    // to children or into the next step.
    if (!IsFinite(pose) || !IsFinite(FromBullet(bullet.getLinearVelocity())) ||
        !IsFinite(FromBullet(bullet.getAngularVelocity()))) {
      if (!body.nonFiniteReported) {
        body.nonFiniteReported = true;
        Diagnostics::Error("rigid body '" + rigidbody.GetSceneObject().Name() +
                           "' ended a step with a pose or velocity that is not finite; it is put back where it last "
                           "was, at rest");
      }
      bullet.setWorldTransform(body.lastGood);
      bullet.setInterpolationWorldTransform(body.lastGood);
      bullet.setLinearVelocity(btVector3(0, 0, 0));
      bullet.setAngularVelocity(btVector3(0, 0, 0));
      bullet.clearForces();
    } else {
      body.lastGood = pose;
    }
    Transform& transform = rigidbody.GetTransform();
    const btTransform& now = bullet.getWorldTransform();
    transform.SetPositionAndRotation(FromBullet(now.getOrigin()), FromBullet(now.getRotation()));
    // Read back rather than copied from Bullet, since passing through a parent's transform can
    // round; the next exact comparison would take the difference for a teleport.
    body.syncedPosition = transform.Position();
    body.syncedRotation = transform.Rotation();
    rigidbody._velocity = FromBullet(bullet.getLinearVelocity());
    rigidbody._angularVelocity = FromBullet(bullet.getAngularVelocity());
    PlaceAttachedTriggers(body);
    if (!bullet.isActive()) {
      SetAsleep(body, true);
      // Taken after the pose is written, so that the body's own write does not look like a later
      // change made by the game.
      body.sleptStamp = Transform::LatestStamp();
    } else if (now.getOrigin().y() < _fallLimit) {
      _fallen.emplace_back(&rigidbody.GetSceneObject());
    }
  }
}

void World::SwitchOffFallen() {
  // After the step's passes, which walk the lists that switching off changes.
  for (const Ref<SceneObject>& fallen : _fallen) {
    SceneObject* object = fallen.Get();
    if (!object || !object->ActiveInHierarchy()) continue;
    Trace::Write("physics.fall", {{"object", object->Name()}, {"position", object->GetTransform().Position()}});
    object->SetActive(false);
  }
  _fallen.clear();
}

// Finds the triggers that a fast body went through between two steps, which ordinary contacts can
// miss because neither end of the move touches them.
void World::Sweep() {
  for (auto& entry : _bodies) {
    BodyEntry& body = *entry;
    if (!body.inWorld || body.asleep) continue;
    const btTransform& now = body.body->getWorldTransform();
    const float moved = (now.getOrigin() - body.previous.getOrigin()).length();
    if (!(moved > 0.0f)) continue;
    auto sweep = [&](ColliderEntry& collider, const btCollisionObject* self) {
      // Sweeps only when the body went further than half the collider's smallest half extent: with
      // 0.2, from a move above 0.1. Slower moves are left to ordinary contacts.
      if (!collider.shape || !(moved > 0.5f * collider.minHalfExtent)) return;
      _sweepHits.clear();
      _sweepFractions.clear();
      SweepCallback callback(*this, self, _sweepHits, _sweepFractions);
      _world->convexSweepTest(collider.shape.get(), body.previous * collider.local, now * collider.local, callback);
      for (std::size_t i = 0; i < _sweepHits.size(); ++i) {
        ColliderEntry* other = Resolve(_sweepHits[i].first, _sweepHits[i].second);
        if (!other || other == &collider) continue;
        const std::optional<bool> trigger = PairKind(collider, *other);
        // Solid against solid is Bullet's continuous collision; sweeps add what it passes through.
        if (!trigger || !*trigger) continue;
        // The fraction later orders enters by when they happened; hasPoint false makes Gather
        // count this as touching without a distance.
        AddContact(&collider, other, true, Vector3(0.0f), Vector3(0.0f), 0.0f, _sweepFractions[i], false);
      }
    };
    for (ColliderEntry* part : body.parts) sweep(*part, body.body.get());
    for (ColliderEntry* trigger : body.triggers) {
      if (trigger->object) sweep(*trigger, trigger->object.get());
    }
  }
}

// Finds the collider behind a Bullet object, or null when it has none. A collider with its own
// object answers at once; a body without a compound gives its first part, whatever the index; a
// compound needs an index within its parts, so -1 gives null.
ColliderEntry* World::Resolve(const btCollisionObject* object, int childIndex) const {
  const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
  if (!tag) return nullptr;
  if (tag->collider) return tag->collider;
  if (!tag->body || tag->body->parts.empty()) return nullptr;
  if (!tag->body->compound) return tag->body->parts.front();
  if (childIndex < 0 || static_cast<std::size_t>(childIndex) >= tag->body->parts.size()) return nullptr;
  return tag->body->parts[static_cast<std::size_t>(childIndex)];
}

void World::AddContact(ColliderEntry* a, ColliderEntry* b, bool trigger, const Vector3& point,
                       const Vector3& normalOutOfB, float separation, float fraction, bool hasPoint) {
  StepContact contact;
  // The lower serial becomes a, so a pair has one key whichever way Bullet lists it: serials 9 and
  // 4 give a = 4, b = 9, and the normal is turned to match.
  const bool swap = b->serial < a->serial;
  contact.a = swap ? b : a;
  contact.b = swap ? a : b;
  contact.key = {contact.a->serial, contact.b->serial, trigger};
  contact.point = point;
  contact.normal = swap ? -normalOutOfB : normalOutOfB;
  contact.separation = separation;
  contact.fraction = std::clamp(fraction, 0.0f, 1.0f);
  contact.hasPoint = hasPoint;
  // Keeps contacts of one pair in the order they came, since std::sort does not keep equal
  // elements in place.
  contact.order = static_cast<std::uint32_t>(_stepContacts.size());
  _stepContacts.push_back(contact);
}

Vector3 World::VelocityOf(const ColliderEntry& entry) const {
  return entry.body ? entry.body->previousVelocity : Vector3(0.0f);
}

bool World::Untouched(const ColliderEntry& entry) const {
  // A static collider moved this step has woken what it touches, so the other side tells.
  const BodyEntry* body = entry.body;
  // Both conditions are needed: the body was asleep when the step began, and Bullet did not wake
  // it during the step.
  return !body || (body->restingStep == _steps && !body->body->isActive());
}

// Compares this step's pairs with the last step's, both sorted by key, in one walk side by side: a
// pair in both is a stay, a new one an enter, an old one missing now an exit. The result is left
// in _events, and the pairs become _previous.
void World::Gather() {
  std::swap(_restingFound, _restingFoundBefore);
  _restingFound.clear();
  const int manifolds = _dispatcher->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(i);
    const int count = manifold->getNumContacts();
    if (count == 0) continue;
    // Without compound shapes every point of a manifold is the same pair.
    const auto* tag0 = static_cast<const ObjectTag*>(manifold->getBody0()->getUserPointer());
    const auto* tag1 = static_cast<const ObjectTag*>(manifold->getBody1()->getUserPointer());
    const bool single = tag0 && tag1 && !(tag0->body && tag0->body->compound) && !(tag1->body && tag1->body->compound);
    if (single) {
      ColliderEntry* a = Resolve(manifold->getBody0(), -1);
      ColliderEntry* b = Resolve(manifold->getBody1(), -1);
      const std::optional<bool> kind = a && b && a != b ? PairKind(*a, *b) : std::nullopt;
      if (!kind) continue;
      if (Untouched(*a) && Untouched(*b)) {
        // Both sides rested through the step, so the pair is as it was: touching if it touched.
        // Unless somebody listens for its stays, it needs no contact and no event.
        const Component::ContactMessage stay = MessageOf(EventType::Stay, *kind);
        if (!SideListens(*a, stay) && !SideListens(*b, stay)) {
          const bool swap = b->serial < a->serial;
          _restingFound.push_back({swap ? b->serial : a->serial, swap ? a->serial : b->serial, *kind});
          continue;
        }
      }
      // Only the nearest point matters for the touching test, so one contact stands for the whole
      // manifold and its points are read later if somebody wants them.
      float closest = manifold->getContactPoint(0).getDistance();
      for (int j = 1; j < count; ++j) closest = std::min(closest, manifold->getContactPoint(j).getDistance());
      AddContact(a, b, *kind, Vector3(0.0f), Vector3(0.0f), closest, 1.0f, true);
      StepContact& added = _stepContacts.back();
      added.manifold = manifold;
      // AddContact may have exchanged the sides, and the manifold's normals then need turning when
      // they are copied out.
      added.flipped = added.a != a;
      continue;
    }
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& point = manifold->getContactPoint(j);
      // In a compound each point can belong to another child, so the pair is found anew for each
      // point.
      ColliderEntry* a = Resolve(manifold->getBody0(), point.m_index0);
      ColliderEntry* b = Resolve(manifold->getBody1(), point.m_index1);
      const std::optional<bool> kind = a && b && a != b ? PairKind(*a, *b) : std::nullopt;
      if (!kind) continue;
      const Vector3 at = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
      AddContact(a, b, *kind, at, FromBullet(point.m_normalWorldOnB), point.getDistance(), 1.0f, true);
    }
  }
  std::sort(_stepContacts.begin(), _stepContacts.end(), [](const StepContact& x, const StepContact& y) {
    return x.key != y.key ? x.key < y.key : x.order < y.order;
  });

  // While the same pairs rest, the sorted keys of an earlier step still hold, and the sort is
  // saved.
  if (_restingFound != _restingFoundBefore) {
    _restingKeys = _restingFound;
    std::sort(_restingKeys.begin(), _restingKeys.end());
  }

  _contacts.clear();
  _current.clear();
  _events.clear();
  std::size_t previous = 0;
  std::size_t resting = 0;
  auto exitUpTo = [&](const PairKey& key) {
    // Handles the old pairs with keys below the given one. They have no contact in this step, so
    // each is ended, unless it is resting or one of its colliders is gone; the latter is dropped
    // without an event.
    for (; previous < _previous.size() && _previous[previous].key < key; ++previous) {
      const Pair& pair = _previous[previous];
      if (!pair.a || !pair.b) continue;
      while (resting < _restingKeys.size() && _restingKeys[resting] < pair.key) ++resting;
      if (resting < _restingKeys.size() && _restingKeys[resting] == pair.key) {
        _current.push_back(pair);  // still touching, unheard
        ++resting;
        continue;
      }
      PendingEvent event;
      event.type = EventType::Exit;
      event.key = pair.key;
      event.a = pair.a;
      event.b = pair.b;
      _events.push_back(event);
    }
  };
  for (std::size_t begin = 0; begin < _stepContacts.size();) {
    std::size_t end = begin;
    while (end < _stepContacts.size() && _stepContacts[end].key == _stepContacts[begin].key) ++end;
    const StepContact& first = _stepContacts[begin];
    exitUpTo(first.key);
    const bool known = previous < _previous.size() && _previous[previous].key == first.key;
    bool touching = false;
    float fraction = 1.0f;
    for (std::size_t k = begin; k < end; ++k) {
      const StepContact& contact = _stepContacts[k];
      // At a separation of 0.004 a new pair is not touching yet, but a known one still is; swept
      // contacts need no distance.
      touching = touching || !contact.hasPoint || known || contact.separation <= EnterSeparation;
      fraction = std::min(fraction, contact.fraction);
    }
    if (touching && known) {
      // A stay nobody listens for (most resting contacts: a crate on the floor) keeps its pair
      // and makes no event; a listener added while this step's events are delivered hears the next.
      const Component::ContactMessage stay = MessageOf(EventType::Stay, first.key.trigger);
      if (!SideListens(*first.a, stay) && !SideListens(*first.b, stay)) {
        _current.push_back(_previous[previous]);
        ++previous;
        begin = end;
        continue;
      }
    }
    if (touching) {
      PendingEvent event;
      event.type = known ? EventType::Stay : EventType::Enter;
      event.key = first.key;
      event.a = Ref<Collider>(first.a->collider);
      event.b = Ref<Collider>(first.b->collider);
      // A stay gets 0 to sort ahead of enters, whose fraction is 1 unless a sweep found an earlier
      // moment.
      event.fraction = known ? 0.0f : fraction;
      event.velocityA = VelocityOf(*first.a);
      event.velocityB = VelocityOf(*first.b);
      event.contactBegin = static_cast<std::uint32_t>(_contacts.size());
      const Component::ContactMessage message = MessageOf(known ? EventType::Stay : EventType::Enter, false);
      // Points are copied only for listeners or for the trace of an enter, which writes the first
      // point.
      const bool wanted = (!known && Trace::On()) || SideListens(*first.a, message) || SideListens(*first.b, message);
      if (!first.key.trigger && wanted) {
        for (std::size_t k = begin; k < end; ++k) {
          const StepContact& contact = _stepContacts[k];
          if (contact.manifold) {
            for (int j = 0; j < contact.manifold->getNumContacts(); ++j) {
              const btManifoldPoint& point = contact.manifold->getContactPoint(j);
              const Vector3 at = FromBullet((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
              const Vector3 normal = FromBullet(point.m_normalWorldOnB) * (contact.flipped ? -1.0f : 1.0f);
              _contacts.push_back({at, normal, point.getDistance(), event.a, event.b});
            }
          } else if (contact.hasPoint) {
            _contacts.push_back({contact.point, contact.normal, contact.separation, event.a, event.b});
          }
        }
      }
      event.contactEnd = static_cast<std::uint32_t>(_contacts.size());
      _events.push_back(event);
      _current.push_back({first.key, event.a, event.b});
    }
    if (known) ++previous;
    begin = end;
  }
  // A key above those in use ends the old pairs left over after the last contact.
  exitUpTo(PairKey{~0u, ~0u, true});
  // Exits and stays first, then enters in the order the colliders met during the step.
  std::sort(_events.begin(), _events.end(), [](const PendingEvent& x, const PendingEvent& y) {
    if (x.fraction != y.fraction) return x.fraction < y.fraction;
    return x.key < y.key;
  });
  // _current was filled in key order, as the next step's walk requires, so it needs no sort of its
  // own.
  std::swap(_previous, _current);
}

void World::PurgePairs(std::uint32_t serial) {
  // Gather no longer finds a pair removed here among the old ones, so it ends without an exit
  // event.
  std::erase_if(_previous, [serial](const Pair& pair) { return pair.key.a == serial || pair.key.b == serial; });
}

// Asked again before each handler, since an earlier one may have destroyed a collider, taken it
// out of the world or changed its layer. The serial check catches a collider that came back with a
// new entry.
bool World::EventStillValid(const PendingEvent& event) const {
  const Collider* a = event.a.Get();
  const Collider* b = event.b.Get();
  if (!a || !b || !a->_entry || !b->_entry) return false;
  if (a->_entry->serial != event.key.a || b->_entry->serial != event.key.b) return false;
  return !IgnoresLayers(a->GetSceneObject().Layer(), b->GetSceneObject().Layer());
}

void World::DispatchEvents() {
  _dispatching = true;
  for (std::size_t i = 0; i < _events.size(); ++i) {
    const PendingEvent event = _events[i];
    if (!EventStillValid(event)) continue;
    if (event.type != EventType::Stay && Trace::On()) {
      const std::string kind = std::string("physics.") + EventName(event.type);
      const char* type = event.key.trigger ? "trigger" : "collision";
      const std::string& a = event.a->GetSceneObject().Name();
      const std::string& b = event.b->GetSceneObject().Name();
      if (!event.key.trigger && event.type == EventType::Enter && event.contactEnd > event.contactBegin) {
        Trace::Write(kind, {{"type", type}, {"a", a}, {"b", b}, {"point", _contacts[event.contactBegin].point}});
      } else {
        Trace::Write(kind, {{"type", type}, {"a", a}, {"b", b}});
      }
    }
    Deliver(event, true);
    Deliver(event, false);
  }
  _events.clear();
  _dispatching = false;
}

// Gathers which messages the object's components may take, as bits, in storage the caller holds
// beside a key of the component list. While the key matches, the cached bits are given back and no
// component is asked.
std::uint8_t World::TakenMessages(const SceneObject& object, std::size_t& seen, std::uint8_t& cached) {
  const auto& components = object.Components();
  // The count and the last component: a change of either means the list changed.
  const std::size_t key = components.size() * 31u +
                          reinterpret_cast<std::uintptr_t>(components.empty() ? nullptr : components.back().get());
  if (key == seen) return cached;
  seen = key;
  cached = 0;
  // The six message bits together, 1 to 32; once they are set, further components cannot add
  // anything.
  constexpr std::uint8_t all = 63;
  for (const auto& component : components) {
    const Component* c = component.get();
    // The engine's own physics components have no contact handlers.
    if (dynamic_cast<const Collider*>(c) || dynamic_cast<const Rigidbody*>(c) || dynamic_cast<const FixedJoint*>(c) ||
        dynamic_cast<const CharacterController*>(c)) {
      continue;
    }
    // A component learns that it ignores a message only by getting it, so this only narrows.
    for (std::uint8_t bit = 1; bit < 64; bit <<= 1) {
      if (!c->IgnoresMessage(static_cast<Component::ContactMessage>(bit))) cached |= bit;
    }
    if (cached == all) break;
  }
  return cached;
}

namespace {

// Whether a live component of the object may do something with the message.
bool Takes(const SceneObject& object, Component::ContactMessage message) {
  // Asked afresh, since a component can be switched on or off without the list, and so the cached
  // bits, changing.
  for (const auto& component : object.Components()) {
    if (component->IsActiveAndEnabled() && !component->IgnoresMessage(message)) return true;
  }
  return false;
}

}  // namespace

bool World::SideListens(ColliderEntry& entry, Component::ContactMessage message) {
  const SceneObject& own = entry.collider->GetSceneObject();
  const auto bit = static_cast<std::uint8_t>(message);
  if ((TakenMessages(own, entry.componentsSeen, entry.takenMessages) & bit) && Takes(own, message)) return true;
  BodyEntry* body = entry.body;
  if (!body || &body->rigidbody->GetSceneObject() == &own) return false;
  const SceneObject& bodyObject = body->rigidbody->GetSceneObject();
  return (TakenMessages(bodyObject, body->componentsSeen, body->takenMessages) & bit) && Takes(bodyObject, message);
}

void World::Deliver(const PendingEvent& event, bool sideA) {
  if (!EventStillValid(event)) return;
  Collider& self = sideA ? *event.a : *event.b;
  Collider& other = sideA ? *event.b : *event.a;
  const bool trigger = event.key.trigger;
  const Component::ContactMessage message = MessageOf(event.type, trigger);
  if (!SideListens(*self._entry, message)) return;  // nobody there listens
  if (!trigger) {
    // One record is reused for all collision deliveries, keeping its list's memory, so its
    // contents last only until the next delivery fills it.
    Collision& record = _scratch;
    record.collider = Ref<Collider>(&other);
    record.rigidbody = Ref<Rigidbody>(BodyOf(other));
    record.gameObject = Ref<SceneObject>(&other.GetSceneObject());
    record.thisCollider = Ref<Collider>(&self);
    record.contacts.clear();
    if (event.type != EventType::Exit) {
      for (std::uint32_t k = event.contactBegin; k < event.contactEnd; ++k) {
        ContactPoint point = _contacts[k];
        if (!sideA) {
          // The stored normal points out of b. Seen from b it must point out of a, and the
          // colliders change places with it.
          point.normal = -point.normal;
          std::swap(point.thisCollider, point.otherCollider);
        }
        record.contacts.push_back(point);
      }
    }
    // The other's velocity less one's own: with a at 3 and b at -1 along x, side a gets -4 and
    // side b gets 4.
    record.relativeVelocity = sideA ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
  }
  // The collider's own object, then its body's object when that is another one.
  for (int round = 0; round < 2; ++round) {
    if (!EventStillValid(event)) return;
    SceneObject* object = &self.GetSceneObject();
    if (round == 1) {
      Rigidbody* body = BodyOf(self);
      if (!body || &body->GetSceneObject() == object) return;
      object = &body->GetSceneObject();
    }
    const Ref<SceneObject> receiver(object);
    // The reference and the count are looked at again each round, since a handler may destroy the
    // object or change its components.
    for (std::size_t i = 0; receiver && i < receiver->Components().size(); ++i) {
      Component& component = *receiver->Components()[i];
      // Skipping these runs no handler, so the event stays as valid as it was.
      if (!component.IsActiveAndEnabled() || component.IgnoresMessage(message)) continue;
      if (!EventStillValid(event)) return;
      switch (event.type) {
        case EventType::Enter:
          trigger ? component.OnTriggerEnter(other) : component.OnCollisionEnter(_scratch);
          break;
        case EventType::Stay:
          trigger ? component.OnTriggerStay(other) : component.OnCollisionStay(_scratch);
          break;
        case EventType::Exit:
          trigger ? component.OnTriggerExit(other) : component.OnCollisionExit(_scratch);
          break;
      }
      // A default handler has just taught its component to ignore the message: look again.
      if (receiver && i < receiver->Components().size() && receiver->Components()[i].get() == &component &&
          component.IgnoresMessage(message) && EventStillValid(event)) {
        // A key that no list is expected to have makes TakenMessages ask again, so the object can
        // drop out once nobody there listens.
        self._entry->componentsSeen = ~std::size_t{0};
        if (self._entry->body) self._entry->body->componentsSeen = ~std::size_t{0};
      }
    }
  }
}

}  // namespace Engine::PhysicsInternal
