// The physics world: which Bullet objects stand for which components, and keeping them in line
// with the scene before and after each step. Longer than most files here: registering, building
// bodies and joints and placing statics are one bookkeeping over the same entries, and split up
// they would only spread World's methods over files; shapes, spare entries and the layer rules
// are in their own files (collider_shape, entry_pool, layer_table), the step in step.cpp.
#include "platform/physics/world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"

namespace Engine::PhysicsInternal {
namespace {

// Bullet's two compound child callbacks are plain function pointers that carry no user data, so
// ChildShapesMayTouch has to reach the world through this global. The constructor sets it, so the
// newest world takes over, and the destructor clears it only if it still points at the world being
// destroyed.
World* g_world = nullptr;

// Bullet's pair cache asks this callback when two bounding boxes start to overlap and stores the
// pair only on true. A pair already stored isn't asked about again, which is why a change of layer
// rules has to take objects out and add them back.
struct Filter final : btOverlapFilterCallback {
  explicit Filter(const World& owner) : world(owner) {}
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    return world.ObjectsMayTouch(static_cast<const btCollisionObject*>(a->m_clientObject),
                                 static_cast<const btCollisionObject*>(b->m_clientObject));
  }
  const World& world;
};

// Bullet's world, but a sleeping body is left out of the motion prediction at the start of each
// step: Bullet zeroed its velocities as it fell asleep, so the prediction would only work out
// again where it stands, for every resting body in every step. Nothing reads that prediction
// before the body wakes; a body woken during a step has its motion worked out afresh there.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      body->applyDamping(timeStep);
      body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
  }
};

// Children of compound bodies may sit on layers that ignore each other.
bool ChildShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) {
  // With no world there are no layer rules to ask, so the pair is let through.
  return !g_world || g_world->ShapesMayTouch(a, b);
}

// The collider's world pose: its object's, moved by the scaled centre.
btTransform ColliderPose(const Collider& collider, const ShapeKey& key) {
  // The centre is scaled first, then rotated, then added to the position. With the object at (1,
  // 0, 0), a quarter turn about z, scale 2 and centre (1, 0, 0), the scaled centre (2, 0, 0) turns
  // into (0, 2, 0) and the collider sits at (1, 2, 0).
  const Transform& transform = collider.GetTransform();
  const Quaternion rotation = transform.Rotation();
  const Vector3 position = transform.Position() + rotation * (key.center * key.scale);
  return ToBullet(position, rotation);
}

// Compares exactly, with no tolerance, so even the smallest change counts as a move. RebuildBody
// also relies on this to recognise a local pose that is precisely the identity.
bool SamePose(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getBasis() == b.getBasis();
}

}  // namespace

bool IsFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quaternion& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool IsFinite(const btTransform& t) {
  return IsFinite(FromBullet(t.getOrigin())) && IsFinite(FromBullet(t.getRotation()));
}

namespace {
// Room the listed entries take before growing.
constexpr std::size_t kReservedListed = 128;
// Room in a step's lists of contact points and of pairs, events and sweep hits.
constexpr std::size_t kReservedContacts = 256;
constexpr std::size_t kReservedPairs = 64;
// A dynamic body slower than these for kSecondsToSleep (and all it rests against too) sleeps: it
// costs nothing until something wakes it. Slow enough that only a body at rest (a crate on the
// floor, a piece that has settled) falls asleep.
constexpr float kSleepLinearSpeed = 0.08f;   // metres per second
constexpr float kSleepAngularSpeed = 0.1f;   // radians per second
constexpr float kSecondsToSleep = 0.8f;
// How far below the lowest static a falling body is switched off: well past anything a game
// keeps under its floor on purpose (a card's own arena ends 2 m below it).
constexpr float kFallDepth = 10.0f;

}  // namespace

World::World(Runtime& runtime) : _runtime(runtime) {
  _colliders.reserve(kReservedListed);
  _bodies.reserve(kReservedListed);
  // The step's lists, with room for a busy step (a pile of pieces, a card passing several parts).
  _stepContacts.reserve(kReservedContacts);
  _contacts.reserve(kReservedContacts);
  _previous.reserve(kReservedPairs);
  _current.reserve(kReservedPairs);
  _events.reserve(kReservedPairs);
  _restingKeys.reserve(kReservedPairs);
  _restingFound.reserve(kReservedPairs);
  _restingFoundBefore.reserve(kReservedPairs);
  _sweepHits.reserve(kReservedPairs);
  _sweepFractions.reserve(kReservedPairs);
  _fallen.reserve(kReservedPairs);
  _configuration = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
  _broadphase = std::make_unique<btDbvtBroadphase>();
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _configuration.get());
  _world->setGravity(ToBullet(_gravity));
  // Only bodies that move have their bounds worked out again; statics are placed by hand.
  _world->setForceUpdateAllAabbs(false);
  gDeactivationTime = kSecondsToSleep;
  _filter = std::make_unique<Filter>(*this);
  _world->getPairCache()->setOverlapFilterCallback(_filter.get());
  _placeholder = std::make_unique<btSphereShape>(0.01f);
  g_world = this;
  gCompoundChildShapePairCallback = &ChildShapesMayTouch;
  gCompoundCompoundChildShapePairCallback = &ChildShapesMayTouch;
  // A loaded level sizes the reserves, so a fuller level allocates while it loads, not in play.
  _sceneLoaded = _runtime.Scenes().sceneLoaded.Subscribe([this](Scene&, LoadSceneMode) {
    ReserveForContent();
    _settleLoaded = true;
  });
}

void World::ReserveForContent() {
  // Every part may be cut into two pieces, each a collider and a body of its own, while the
  // cards in play come and go; a step sees a few contact points and a pair or two per collider.
  const std::size_t colliders = _colliders.size();
  const std::size_t bodies = _bodies.size();
  _pool.Reserve(2 * colliders, 2 * bodies);
  _colliders.reserve(std::max(kReservedListed, 3 * colliders));
  _bodies.reserve(std::max(kReservedListed, 3 * bodies));
  const std::size_t contacts = std::max(kReservedContacts, 8 * colliders);
  const std::size_t pairs = std::max(kReservedPairs, 4 * colliders);
  _stepContacts.reserve(contacts);
  _contacts.reserve(contacts);
  _previous.reserve(pairs);
  _current.reserve(pairs);
  _events.reserve(pairs);
  _restingKeys.reserve(pairs);
  _restingFound.reserve(pairs);
  _restingFoundBefore.reserve(pairs);
  _sweepHits.reserve(pairs);
  _sweepFractions.reserve(pairs);
  _fallen.reserve(bodies + 2 * colliders);
}

World::~World() {
  _sceneLoaded.Dispose();
  // Components that outlive the world must not reach back into it.
  for (auto& joint : _joints) {
    DropJoint(*joint);
    joint->joint->_entry = nullptr;
  }
  for (auto& character : _characters) {
    if (character->object) _world->removeCollisionObject(character->object.get());
    character->controller->_entry = nullptr;
  }
  for (auto& body : _bodies) {
    RemoveBodyFromWorld(*body);
    body->rigidbody->_entry = nullptr;
  }
  for (auto& collider : _colliders) {
    RemoveOwnObject(*collider);
    collider->collider->_entry = nullptr;
  }
  _joints.clear();
  _characters.clear();
  _bodies.clear();
  _colliders.clear();
  // The world goes before the filter and the shapes it was given.
  _world.reset();
  if (g_world == this) {
    g_world = nullptr;
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
  }
}

World* World::Current() { return g_world; }

// The physics hook advances the simulation by the fixed time step; any other hook hands out the
// collected events.
void World::RunHook(FrameHook hook) {
  if (hook == FrameHook::PhysicsStep) {
    Step(static_cast<float>(_runtime.GetClock().fixedDeltaTime));
  } else {
    DispatchEvents();
  }
}

void World::AddCollider(Collider& collider) {
  if (collider._entry) return;
  std::unique_ptr<ColliderEntry> entry = _pool.TakeCollider();
  entry->collider = &collider;
  entry->serial = _nextSerial++;
  entry->tag.collider = entry.get();
  entry->layer = collider.GetSceneObject().Layer();
  entry->trigger = collider.isTrigger;
  collider._entry = entry.get();
  _colliders.push_back(std::move(entry));
  _structureDirty = true;
}

void World::RemoveCollider(Collider& collider) {
  ColliderEntry* entry = collider._entry;
  if (!entry) return;
  PurgePairs(entry->serial);
  Detach(*entry);
  RemoveOwnObject(*entry);
  collider._entry = nullptr;
  _pool.Retire(_colliders, entry);
}

void World::AddBody(Rigidbody& body) {
  if (body._entry) return;
  std::unique_ptr<BodyEntry> entry = _pool.TakeBody();
  entry->rigidbody = &body;
  entry->serial = _nextSerial++;
  entry->tag.body = entry.get();
  body._entry = entry.get();
  _bodies.push_back(std::move(entry));
  _structureDirty = true;
}

void World::RemoveBody(Rigidbody& body) {
  BodyEntry* entry = body._entry;
  if (!entry) return;
  for (auto& joint : _joints) {
    if (joint->a == entry || joint->b == entry) DropJoint(*joint);
  }
  RemoveBodyFromWorld(*entry);
  // Its colliders find their new owner (an ancestor's body, or none) before the next step.
  for (ColliderEntry* collider : entry->solids) {
    collider->body = nullptr;
    collider->needsRebuild = true;
  }
  for (ColliderEntry* collider : entry->triggers) {
    RemoveOwnObject(*collider);
    collider->body = nullptr;
    collider->needsRebuild = true;
  }
  body._entry = nullptr;
  _pool.Retire(_bodies, entry);
  _structureDirty = true;
}

// Makes only the entry. The constraint is created in PrepareJoints once the bodies it needs are in
// the world.
void World::AddJoint(FixedJoint& joint) {
  if (joint._entry) return;
  auto entry = std::make_unique<JointEntry>();
  entry->joint = &joint;
  joint._entry = entry.get();
  _joints.push_back(std::move(entry));
  _structureDirty = true;
}

void World::RemoveJoint(FixedJoint& joint) {
  JointEntry* entry = joint._entry;
  if (!entry) return;
  DropJoint(*entry);
  joint._entry = nullptr;
  std::erase_if(_joints, [entry](const auto& e) { return e.get() == entry; });
}

void World::AddCharacter(CharacterController& controller) {
  if (controller._entry) return;
  auto entry = std::make_unique<CharacterEntry>();
  entry->controller = &controller;
  entry->tag.character = entry.get();
  controller._entry = entry.get();
  _characters.push_back(std::move(entry));
  _structureDirty = true;
}

// The collision object leaves the world before the entry that owns it is erased, because Bullet
// holds only a raw pointer to it.
void World::RemoveCharacter(CharacterController& controller) {
  CharacterEntry* entry = controller._entry;
  if (!entry) return;
  if (entry->object) _world->removeCollisionObject(entry->object.get());
  controller._entry = nullptr;
  std::erase_if(_characters, [entry](const auto& e) { return e.get() == entry; });
}

BodyEntry* World::FindOwner(ColliderEntry& entry) const {
  const SceneObject& object = entry.collider->GetSceneObject();
  // A shortcut for the common case. No body can be nearer than one on the same object, and
  // RemoveBody clears this pointer, so the walk and its casts can be skipped.
  if (entry.body && &entry.body->rigidbody->GetSceneObject() == &object) return entry.body;
  for (const SceneObject* at = &object; at; at = at->Parent()) {
    for (const auto& component : at->Components()) {
      if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->_entry) return body->_entry;
    }
  }
  return nullptr;
}

// Cuts the collider's ties to its body and to Bullet but keeps its shape, which can be reused if
// the key hasn't changed. It is erased from both lists because `trigger` may already hold the new
// value and so no longer tell which list it was in.
void World::Detach(ColliderEntry& entry) {
  if (BodyEntry* body = entry.body) {
    // The body's shape may hold this collider's: take it out of the world before anything goes.
    RemoveBodyFromWorld(*body);
    std::erase(body->solids, &entry);
    std::erase(body->triggers, &entry);
    entry.body = nullptr;
  }
  RemoveOwnObject(entry);
  entry.role = ColliderRole::None;
  entry.childIndex = -1;
  entry.needsRebuild = true;
}

// Moves the collider to `body`, or leaves it on its own when that is null. `entry.trigger` must be
// up to date before the call, since it picks the list. Taking the body out of the world also marks
// it dirty, so Prepare rebuilds it with the new member.
void World::Attach(ColliderEntry& entry, BodyEntry* body) {
  Detach(entry);
  entry.body = body;
  if (!body) return;
  RemoveBodyFromWorld(*body);
  auto& list = entry.trigger ? body->triggers : body->solids;
  list.push_back(&entry);
  // Registration order, so a rebuilt body has the same shape whatever order it was put together in.
  std::sort(list.begin(), list.end(), [](const ColliderEntry* a, const ColliderEntry* b) { return a->serial < b->serial; });
}

void World::RemoveOwnObject(ColliderEntry& entry) {
  if (!entry.object) return;
  if (!entry.body) {
    btVector3 low, high;
    entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), low, high);
    NoteStaticBounds(low, false);
  }
  _world->removeCollisionObject(entry.object.get());
  entry.object.reset();
}

void World::BuildOwnObject(ColliderEntry& entry) {
  RemoveOwnObject(entry);
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(entry.shape.get());
  int flags = entry.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (entry.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  object->setCollisionFlags(flags);
  object->setUserPointer(&entry.tag);
  if (entry.body && entry.body->body) {
    object->setWorldTransform(entry.body->body->getWorldTransform() * entry.local);
  } else {
    object->setWorldTransform(ColliderPose(*entry.collider, entry.key));
  }
  const btTransform& pose = object->getWorldTransform();
  entry.placedPosition = FromBullet(pose.getOrigin());
  entry.placedRotation = FromBullet(pose.getRotation());
  _world->addCollisionObject(object.get(), 1, -1);
  // A static object is never stepped, so pairs of it and a sleeping body cost nothing; a trigger
  // riding on a body sleeps with it.
  const bool still = !entry.body || (entry.body->asleep && entry.body->inWorld);
  object->forceActivationState(still ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  entry.object = std::move(object);
  if (!entry.body) {
    btVector3 low, high;
    entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), low, high);
    NoteStaticBounds(low, true);
  }
}

void World::NoteStaticBounds(const btVector3& low, bool added) {
  // A static going lower lowers the limit at once; the lowest one leaving or rising means
  // looking at them all again before the next check.
  if (added) {
    _lowestStatic = std::min(_lowestStatic, static_cast<float>(low.y()));
  } else if (low.y() <= _lowestStatic) {
    _fallLimitDirty = true;
  }
  if (!_fallLimitDirty) _fallLimit = _lowestStatic - kFallDepth;
}

void World::UpdateFallLimit() {
  if (!_fallLimitDirty) return;
  _fallLimitDirty = false;
  _lowestStatic = 1e30f;
  for (const auto& entry : _colliders) {
    if (!entry->object || entry->body) continue;
    btVector3 low, high;
    entry->object->getCollisionShape()->getAabb(entry->object->getWorldTransform(), low, high);
    _lowestStatic = std::min(_lowestStatic, static_cast<float>(low.y()));
  }
  _fallLimit = _lowestStatic < 1e29f ? _lowestStatic - kFallDepth : -1e30f;
}

// Takes the body out of Bullet and marks it dirty, so the next Prepare rebuilds it. The
// btRigidBody is kept, with the placeholder as its shape, and the compound is freed. After this
// the solids' shapes can be changed or destroyed. It can be called repeatedly.
void World::RemoveBodyFromWorld(BodyEntry& body) {
  body.dirty = true;
  if (!body.body) return;
  if (body.inWorld) _world->removeRigidBody(body.body.get());
  body.inWorld = false;
  // Its compound may hold shapes that are about to go.
  body.body->setCollisionShape(_placeholder.get());
  body.compound.reset();
  body.parts.clear();
  for (ColliderEntry* solid : body.solids) solid->childIndex = -1;
}

void World::Prepare() {
  if (_readdLayers != 0) ReaddLayers();
  for (std::size_t i = 0; i < _colliders.size(); ++i) {
    ColliderEntry& entry = *_colliders[i];
    const Collider& collider = *entry.collider;
    BodyEntry* owner = FindOwner(entry);
    const bool trigger = collider.isTrigger;
    const ShapeKey key = MakeShapeKey(collider);
    const bool shapeChanged = key != entry.key || !entry.shape ||
                              (key.shape == ColliderShape::ConvexHull &&
                               static_cast<const ConvexHullCollider&>(collider).points != entry.hullSource);
    const int layer = collider.GetSceneObject().Layer();
    if (owner != entry.body || trigger != entry.trigger) {
      entry.trigger = trigger;
      Attach(entry, owner);
    }
    if (shapeChanged && !entry.needsRebuild) {
      // The shape goes: nothing in Bullet may still hold it.
      if (entry.body) RemoveBodyFromWorld(*entry.body);
      RemoveOwnObject(entry);
      entry.needsRebuild = true;
    }
    if (layer != entry.layer) {
      entry.layer = layer;
      // A fresh object or body finds its pairs again under the new layer.
      if (entry.body) RemoveBodyFromWorld(*entry.body);
      if (entry.object) BuildOwnObject(entry);
    }
    if (!entry.needsRebuild) continue;
    entry.needsRebuild = false;
    RemoveOwnObject(entry);
    if (shapeChanged) {
      entry.key = key;
      BuildShape(entry);
    }
    if (!entry.shape) {
      entry.role = ColliderRole::None;
      continue;
    }
    if (!entry.body) {
      entry.role = trigger ? ColliderRole::StaticTrigger : ColliderRole::StaticSolid;
      BuildOwnObject(entry);
    } else if (trigger) {
      entry.role = ColliderRole::BodyTrigger;  // placed when its body is built
    } else {
      entry.role = ColliderRole::BodySolid;
      RemoveBodyFromWorld(*entry.body);
    }
  }
  for (auto& body : _bodies) {
    if (body->rigidbody->isKinematic != body->kinematic) body->dirty = true;
    if (body->dirty) RebuildBody(*body);
  }
  PrepareJoints();
  _structureDirty = false;
  _settleLoaded = false;
}

bool World::UpdateLocalPoses(BodyEntry& body) {
  if (!body.hasChildColliders) return false;
  const Transform& transform = body.rigidbody->GetTransform();
  const SceneObject* bodyObject = &body.rigidbody->GetSceneObject();
  const btTransform inverse = ToBullet(transform.Position(), transform.Rotation()).inverse();
  auto update = [&](ColliderEntry& entry) -> bool {
    btTransform local;
    if (&entry.collider->GetSceneObject() == bodyObject) {
      local = btTransform(btQuaternion::getIdentity(), ToBullet(entry.key.center * entry.key.scale));
    } else {
      local = inverse * ColliderPose(*entry.collider, entry.key);
    }
    if (SamePose(local, entry.local)) return false;
    entry.local = local;
    return true;
  };
  bool changed = false;
  for (ColliderEntry* solid : body.solids) {
    if (!update(*solid)) continue;
    changed = true;
    if (body.compound && solid->childIndex >= 0) body.compound->updateChildTransform(solid->childIndex, solid->local, true);
  }
  for (ColliderEntry* trigger : body.triggers) changed = update(*trigger) || changed;
  return changed;
}

void World::RebuildBody(BodyEntry& entry) {
  RemoveBodyFromWorld(entry);
  Rigidbody& rigidbody = *entry.rigidbody;
  const Transform& transform = rigidbody.GetTransform();
  const Vector3 position = transform.Position();
  const Quaternion rotation = transform.Rotation();

  entry.hasChildColliders = true;
  for (ColliderEntry* solid : entry.solids) solid->local = btTransform(btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0));
  for (ColliderEntry* trigger : entry.triggers) trigger->local = btTransform(btMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0));
  UpdateLocalPoses(entry);
  entry.hasChildColliders = false;
  for (const ColliderEntry* collider : entry.solids) {
    entry.hasChildColliders = entry.hasChildColliders || &collider->collider->GetSceneObject() != &rigidbody.GetSceneObject();
  }
  for (const ColliderEntry* collider : entry.triggers) {
    entry.hasChildColliders = entry.hasChildColliders || &collider->collider->GetSceneObject() != &rigidbody.GetSceneObject();
  }

  std::vector<ColliderEntry*>& parts = entry.parts;
  parts.clear();
  for (ColliderEntry* solid : entry.solids) {
    if (solid->shape && solid->role == ColliderRole::BodySolid) parts.push_back(solid);
  }
  btCollisionShape* shape = _placeholder.get();
  if (parts.size() == 1 && SamePose(parts[0]->local, btTransform::getIdentity())) {
    shape = parts[0]->shape.get();
    parts[0]->childIndex = 0;
  } else if (!parts.empty()) {
    entry.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
    for (std::size_t i = 0; i < parts.size(); ++i) {
      entry.compound->addChildShape(parts[i]->local, parts[i]->shape.get());
      parts[i]->childIndex = static_cast<int>(i);
    }
    shape = entry.compound.get();
  }

  entry.kinematic = rigidbody.isKinematic;
  entry.mass = rigidbody.mass;
  const bool settled = !entry.body && _settleLoaded;
  if (!entry.body) {
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, shape);
    entry.body = std::make_unique<btRigidBody>(info);
    entry.body->setUserPointer(&entry.tag);
  }
  btRigidBody& body = *entry.body;
  body.setCollisionShape(shape);
  const btTransform pose = ToBullet(position, rotation);
  body.setWorldTransform(pose);
  body.setInterpolationWorldTransform(pose);
  entry.syncedPosition = position;
  entry.syncedRotation = rotation;
  entry.lastGood = pose;
  entry.previous = pose;
  body.setDamping(0.0f, 0.0f);
  body.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);

  if (entry.kinematic) {
    body.setMassProps(0.0f, btVector3(0, 0, 0));
    body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                           btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setCcdMotionThreshold(0.0f);
  } else {
    body.setCollisionFlags(body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT));
    body.setLinearVelocity(ToBullet(rigidbody._velocity));
    body.setAngularVelocity(ToBullet(rigidbody._angularVelocity));
    float smallest = 0.0f;
    for (ColliderEntry* part : parts) smallest = smallest == 0.0f ? part->minHalfExtent : std::min(smallest, part->minHalfExtent);
    body.setCcdMotionThreshold(0.5f * smallest);
    body.setCcdSweptSphereRadius(0.4f * smallest);
  }
  // Mass first: Bullet files a body as static or moving when it is added.
  ApplySettings(entry);
  _world->addRigidBody(&body, 1, -1);
  // A rebuilt body starts awake. A dynamic one falls asleep again once it rests; a kinematic one
  // once it has stood still as long, and each move wakes it (and with it what it touches), so a
  // still board does not keep the crates leaning on it awake.
  body.forceActivationState(ACTIVE_TAG);
  // A body a scene was loaded with was placed at rest on purpose (a stack of crates): if its
  // first step finds it still, it sleeps at once instead of after the usual wait. Anything that
  // moves in that step (a body placed in the air, one that starts to tip) waits as usual.
  body.setDeactivationTime(settled ? kSecondsToSleep : 0.0f);
  entry.asleep = false;
  entry.inWorld = true;
  entry.dirty = false;
  for (ColliderEntry* trigger : entry.triggers) {
    if (trigger->shape && trigger->role == ColliderRole::BodyTrigger) BuildOwnObject(*trigger);
  }
}

// Copies mass, gravity and frozen axes from the component to the Bullet body without rebuilding
// it. It needs the body to have its shape already, since the inertia is computed from that.
void World::ApplySettings(BodyEntry& entry) {
  btRigidBody& body = *entry.body;
  const Rigidbody& rigidbody = *entry.rigidbody;
  entry.gravity = rigidbody.useGravity;
  entry.constraints = rigidbody.Constraints();
  if (!entry.kinematic) {
    float mass = rigidbody.mass;
    // Written as a negated comparison so that NaN fails it too. Bullet gets 1 in that case, while
    // entry.mass keeps the component's own value.
    if (!(mass > 0.0f) || !std::isfinite(mass)) mass = 1.0f;  // the validator reports it
    entry.mass = rigidbody.mass;
    btVector3 inertia(0, 0, 0);
    const btCollisionShape* shape = body.getCollisionShape();
    if (shape == _placeholder.get() && !entry.triggers.empty() && entry.triggers.front()->shape) {
      shape = entry.triggers.front()->shape.get();  // a body of triggers only still turns sensibly
    }
    shape->calculateLocalInertia(mass, inertia);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
  }
  // Bullet gives a body the world's gravity when it is added, unless this flag is set, so zeroing
  // the body's gravity alone wouldn't last. The mass must be set before this point, because
  // setGravity turns the acceleration into a force with it.
  int flags = body.getFlags();
  if (entry.gravity) {
    flags &= ~BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(flags);
    body.setGravity(ToBullet(_gravity));
  } else {
    body.setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  const RigidbodyConstraints c = entry.constraints;
  // A factor of 0 cancels movement along, or turning about, that world axis, and 1 leaves it free.
  // Freezing only position y gives (1, 0, 1).
  body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                 HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                 HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
  body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                                  HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                                  HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
}

// Trigger objects aren't part of the Bullet body and don't move with it, so their poses are set
// from the body's pose and their stored local pose.
void World::PlaceAttachedTriggers(BodyEntry& body) {
  if (!body.body) return;
  const btTransform& pose = body.body->getWorldTransform();
  for (ColliderEntry* trigger : body.triggers) {
    if (trigger->object) trigger->object->setWorldTransform(pose * trigger->local);
  }
}

void World::PlaceStatic(ColliderEntry& entry, bool force) {
  if (!entry.object || entry.body) return;
  const Transform& transform = entry.collider->GetTransform();
  if (!force && !transform.ChangedSince(entry.placedStamp)) return;
  entry.placedStamp = Transform::LatestStamp();
  const Vector3 position = transform.Position();
  const Quaternion rotation = transform.Rotation();
  if (!force && position == entry.placedPosition && rotation == entry.placedRotation) return;
  entry.placedPosition = position;
  entry.placedRotation = rotation;
  btVector3 low, high;
  entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), low, high);
  entry.object->setWorldTransform(ColliderPose(*entry.collider, entry.key));
  _world->updateSingleAabb(entry.object.get());
  // Sleeping bodies it left or reached are woken; nothing else would tell them.
  btVector3 newLow, newHigh;
  entry.object->getCollisionShape()->getAabb(entry.object->getWorldTransform(), newLow, newHigh);
  NoteStaticBounds(low, false);
  NoteStaticBounds(newLow, true);
  low.setMin(newLow);
  high.setMax(newHigh);
  WakeTouching(*entry.object, low, high);
}

namespace {

// Wakes the sleeping dynamic bodies whose bounds overlap a box.
struct WakeCallback final : btBroadphaseAabbCallback {
  explicit WakeCallback(const btCollisionObject& self) : _self(self) {}
  bool process(const btBroadphaseProxy* proxy) override {
    auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (object == &_self || object->isStaticOrKinematicObject()) return true;
    const auto* tag = static_cast<const ObjectTag*>(object->getUserPointer());
    if (tag && tag->body && !object->isActive()) object->activate(true);
    return true;
  }
  const btCollisionObject& _self;
};

}  // namespace

void World::WakeTouching(const btCollisionObject& moved, const btVector3& low, const btVector3& high) {
  WakeCallback callback(moved);
  _broadphase->aabbTest(low, high, callback);
}

void World::SetAsleep(BodyEntry& body, bool asleep) {
  if (body.asleep == asleep) return;
  body.asleep = asleep;
  for (ColliderEntry* trigger : body.triggers) {
    if (trigger->object) trigger->object->forceActivationState(asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
  }
}

bool World::WakeWanted(const BodyEntry& body) const {
  const Rigidbody& rigidbody = *body.rigidbody;
  return rigidbody.GetTransform().ChangedSince(body.sleptStamp) || rigidbody._velocityChanged ||
         rigidbody._force != Vector3(0.0f) || rigidbody._acceleration != Vector3(0.0f) ||
         rigidbody._torque != Vector3(0.0f) || rigidbody._angularAcceleration != Vector3(0.0f) ||
         rigidbody._torqueImpulse != Vector3(0.0f) || rigidbody.mass != body.mass ||
         rigidbody.useGravity != body.gravity || rigidbody.Constraints() != body.constraints;
}

void World::ReaddLayers() {
  // Only pairs with an object on a changed layer can be found or lost: the others keep their
  // pairs, contacts and sleep.
  const std::uint32_t layers = _readdLayers;
  _readdLayers = 0;
  auto changed = [layers](int layer) { return LayerTable::Valid(layer) && ((layers >> layer) & 1u) != 0; };
  for (auto& body : _bodies) {
    bool touched = false;
    for (const ColliderEntry* collider : body->solids) touched = touched || changed(collider->layer);
    for (const ColliderEntry* collider : body->triggers) touched = touched || changed(collider->layer);
    if (touched) RemoveBodyFromWorld(*body);
  }
  for (auto& collider : _colliders) {
    if (collider->object && !collider->body && changed(collider->layer)) BuildOwnObject(*collider);
  }
  for (auto& character : _characters) {
    if (character->object && changed(character->layer)) {
      _world->removeCollisionObject(character->object.get());
      _world->addCollisionObject(character->object.get(), 1, -1);
    }
  }
}

void World::DropJoint(JointEntry& joint) {
  if (!joint.constraint) return;
  // What it held may fall or drift now.
  for (BodyEntry* body : {joint.a, joint.b}) {
    if (body && body->body && !body->kinematic) body->body->activate(true);
  }
  _world->removeConstraint(joint.constraint.get());
  joint.constraint.reset();
  joint.a = nullptr;
  joint.b = nullptr;
}

// Matches each joint's constraint to the bodies that are there now: one that no longer fits is
// dropped, and a missing one is made when both ends are ready. An intact constraint is left alone
// and keeps the offset it was created with.
void World::PrepareJoints() {
  for (auto& entry : _joints) {
    JointEntry& joint = *entry;
    FixedJoint& component = *joint.joint;
    Rigidbody* own = component.GetSceneObject().GetComponent<Rigidbody>();
    BodyEntry* a = own && own->_entry && own->_entry->inWorld ? own->_entry : nullptr;
    // Tells a joint that names no body, which is fixed to the world, from one whose named body
    // can't be used now. The second kind holds nothing; without this test it would be pinned to
    // the world.
    const bool toBody = component.connectedBody.Handle().index != 0;
    Rigidbody* other = component.connectedBody.Get();
    BodyEntry* b = other && other->_entry && other->_entry->inWorld ? other->_entry : nullptr;
    const bool holds = a && (!toBody || b) && a != b;
    if (joint.constraint && (!holds || joint.a != a || joint.b != b)) DropJoint(joint);
    if (!holds || joint.constraint) continue;
    const btTransform poseA = a->body->getWorldTransform();
    if (b) {
      // Fixes the offset the bodies have at this moment. With A at (3, 0, 0) and B at (1, 0, 0),
      // both unrotated, A's origin is held at (2, 0, 0) in B's frame.
      const btTransform inB = b->body->getWorldTransform().inverse() * poseA;
      joint.constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, btTransform::getIdentity(), inB);
    } else {
      joint.constraint = std::make_unique<btFixedConstraint>(*a->body, btTypedConstraint::getFixedBody(),
                                                             btTransform::getIdentity(), poseA);
    }
    joint.a = a;
    joint.b = b;
    // The second argument switches off collisions between the two joined bodies, which may well
    // overlap.
    _world->addConstraint(joint.constraint.get(), true);
  }
}

bool World::JointActive(const FixedJoint& joint) const { return joint._entry && joint._entry->constraint; }

// Keeps a capsule in the world for each character, so dynamic bodies can bump into it. The object
// is remade when size or layer changes, the layer because stored pairs were filtered under the old
// one; otherwise it is only moved.
void World::PlaceCharacters() {
  for (auto& entry : _characters) {
    CharacterEntry& character = *entry;
    const CharacterController& controller = *character.controller;
    const float radius = std::max(1e-3f, controller.radius);
    // A capsule can't be lower than its two round ends. Radius 0.5 with height 0.6 is raised to 1,
    // which leaves a cylinder of length 0.
    const float height = std::max(2.0f * radius, controller.height);
    const int layer = controller.GetSceneObject().Layer();
    if (!character.shape || radius != character.radius || height != character.height || layer != character.layer) {
      if (character.object) _world->removeCollisionObject(character.object.get());
      character.radius = radius;
      character.height = height;
      character.layer = layer;
      character.shape = std::make_unique<btCapsuleShape>(radius, height - 2.0f * radius);
      character.object = std::make_unique<btCollisionObject>();
      character.object->setCollisionShape(character.shape.get());
      character.object->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
      character.object->setUserPointer(&character.tag);
      _world->addCollisionObject(character.object.get(), 1, -1);
      character.object->forceActivationState(DISABLE_DEACTIVATION);
    }
    const Transform& transform = controller.GetTransform();
    // The capsule stays upright whatever the object's rotation, and the centre is added as it is,
    // neither turned nor scaled.
    character.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(transform.Position() + controller.center)));
  }
}

void World::SetGravity(const Vector3& gravity) {
  if (!IsFinite(gravity)) {
    Diagnostics::Error("Physics.SetGravity refused a gravity that is not finite");
    return;
  }
  _gravity = gravity;
  _world->setGravity(ToBullet(gravity));
  for (auto& body : _bodies) {
    if (!body->inWorld) continue;
    ApplySettings(*body);
    if (!body->kinematic) body->body->activate(true);
  }
}

void World::IgnoreLayers(int a, int b, bool ignore) {
  if (!LayerTable::Valid(a) || !LayerTable::Valid(b)) {
    Diagnostics::Error("IgnoreLayerCollision: layers are 0 to 31, found " + std::to_string(a) + " and " +
                       std::to_string(b));
    return;
  }
  if (_layers.Ignores(a, b) == ignore) return;
  _layers.Set(a, b, ignore);
  if (ignore) {
    // Pairs touching now end without exit events.
    std::erase_if(_previous, [this](const Pair& pair) {
      const Collider* x = pair.a.Get();
      const Collider* y = pair.b.Get();
      return x && y && IgnoresLayers(x->GetSceneObject().Layer(), y->GetSceneObject().Layer());
    });
  }
  _readdLayers |= (1u << a) | (1u << b);
  _structureDirty = true;
}

Rigidbody* World::BodyOf(const Collider& collider) const {
  const ColliderEntry* entry = collider._entry;
  return entry && entry->body ? entry->body->rigidbody : nullptr;
}

// Turns a torque into angular acceleration for the given rotation. There is no answer for a body
// that is kinematic or not in the world, because its inertia would mean nothing.
std::optional<Vector3> World::InverseInertiaTimes(const Rigidbody& rigidbody, const Quaternion& rotation,
                                                  const Vector3& torque) const {
  const BodyEntry* entry = rigidbody._entry;
  if (!entry || !entry->body || !entry->inWorld || entry->kinematic) return std::nullopt;
  // Bullet stores the inverse inertia as a diagonal in the body's own axes, so the torque is
  // turned into those axes, scaled and turned back. Unrotated, torque (0, 0, 3) with inverse
  // inertia (1, 1, 2) gives (0, 0, 6). The angular factor comes last because frozen axes are world
  // axes; with z frozen the result is 0.
  const Vector3 local = glm::inverse(rotation) * torque;
  const Vector3 scaled = local * FromBullet(entry->body->getInvInertiaDiagLocal());
  return (rotation * scaled) * FromBullet(entry->body->getAngularFactor());
}

}  // namespace Engine::PhysicsInternal
