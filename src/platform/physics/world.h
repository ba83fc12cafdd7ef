#pragma once

// Inside the physics folder only: the one header that includes Bullet.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/disposable.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/entry_pool.h"
#include "platform/physics/layer_table.h"
#include "platform/physics/physics_types.h"

namespace Engine {
class Runtime;
class SceneObject;
class CharacterController;
class FixedJoint;
class Rigidbody;
}  // namespace Engine

namespace Engine::PhysicsInternal {

struct BodyEntry;
struct ColliderEntry;
struct CharacterEntry;

// Bullet and glm hold the same numbers in the same order and rotate vectors by the same formulas;
// the world's left-handedness only names which way a positive turn looks, so poses, velocities
// and torques convert component by component (the body tests pin the torque directions).
inline btVector3 ToBullet(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Both store x, y, z, w of the same rotation; only the order of the arguments differs.
inline btQuaternion ToBullet(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBullet(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBullet(const Vector3& position, const Quaternion& rotation) {
  return btTransform(ToBullet(rotation), ToBullet(position));
}
bool IsFinite(const Vector3& v);
bool IsFinite(const Quaternion& q);
bool IsFinite(const btTransform& t);

// What a Bullet collision object stands for; its user pointer.
struct ObjectTag {
  BodyEntry* body = nullptr;            // a rigid body (its solid colliders)
  ColliderEntry* collider = nullptr;    // a static collider or a trigger
  CharacterEntry* character = nullptr;  // a character controller's capsule
};

// The authored values a collider's Bullet shape is built from; a change rebuilds it.
struct ShapeKey {
  ColliderShape shape = ColliderShape::Box;
  Vector3 center{0.0f};
  Vector3 dimensions{0.0f};  // size; radius, height, axis
  Vector3 scale{1.0f};
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

enum class ColliderRole : std::uint8_t {
  None,          // not built yet, or without a shape
  StaticSolid,   // its own static object
  StaticTrigger,
  BodySolid,     // a child of its body's shape
  BodyTrigger,   // its own object, following its body
};

struct ColliderEntry {
  Collider* collider = nullptr;
  std::uint32_t serial = 0;
  BodyEntry* body = nullptr;
  ColliderRole role = ColliderRole::None;
  bool trigger = false;
  int layer = 0;
  ShapeKey key;
  std::vector<Vector3> hullSource;  // the points the hull was built from
  std::unique_ptr<btConvexShape> shape;
  float minHalfExtent = 0.0f;
  bool shapeReported = false;
  std::unique_ptr<btCollisionObject> object;  // for the static and trigger roles
  ObjectTag tag;
  btTransform local = btTransform::getIdentity();  // relative to the body's pose
  int childIndex = -1;
  // The contact messages that components of the collider's object other than the engine's own
  // physics ones may take; worked out again when its list of components changes or a delivery
  // teaches a component to ignore a message.
  std::size_t componentsSeen = ~std::size_t{0};
  std::uint8_t takenMessages = 0xff;
  Vector3 placedPosition{0.0f};  // the static pose last given to Bullet
  Quaternion placedRotation = IdentityRotation();
  // The transforms' change stamp when the static pose was last looked at: while the transform
  // has not changed since, its pose is not worked out again.
  std::uint64_t placedStamp = 0;
  bool needsRebuild = true;
};

struct BodyEntry {
  Rigidbody* rigidbody = nullptr;
  std::uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderEntry*> solids;
  std::vector<ColliderEntry*> triggers;
  std::vector<ColliderEntry*> parts;  // the solids in the Bullet shape, by child index
  bool hasChildColliders = false;     // colliders on descendants, whose local poses may change
  std::size_t componentsSeen = ~std::size_t{0};
  std::uint8_t takenMessages = 0xff;
  ObjectTag tag;
  bool dirty = true;
  bool inWorld = false;
  // The authored values the Bullet body was set up with.
  float mass = 1.0f;
  bool kinematic = false;
  bool gravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;
  // The pose last written to (dynamic) or read from (kinematic) the transform, as the transform
  // reads it back; a different reading means the game moved it.
  Vector3 syncedPosition{0.0f};
  Quaternion syncedRotation = IdentityRotation();
  btTransform previous = btTransform::getIdentity();  // before this step, for sweeping
  Vector3 previousVelocity{0.0f};
  btTransform lastGood = btTransform::getIdentity();
  bool nonFiniteReported = false;
  // Asleep: Bullet stopped moving it, and its pose and velocity were written back once. The
  // transforms' change stamp then tells whether the game has moved it since.
  bool asleep = false;
  std::uint64_t sleptStamp = 0;
  // The last step it began asleep and was not woken before Bullet stepped: in such a step Bullet
  // leaves its contacts with other resting things as they were.
  std::uint64_t restingStep = 0;
};

struct JointEntry {
  FixedJoint* joint = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;  // none: held to the world
};

struct CharacterEntry {
  CharacterController* controller = nullptr;
  std::unique_ptr<btCapsuleShape> shape;
  std::unique_ptr<btCollisionObject> object;
  ObjectTag tag;
  float radius = 0.0f;
  float height = 0.0f;
  int layer = 0;
};

// The authored values of a collider's shape, as they are now.
ShapeKey MakeShapeKey(const Collider& collider);
// Builds the entry's shape from its key (and a hull collider's points); false, with the reason
// reported once, when those make no shape.
bool BuildShape(ColliderEntry& entry);

// Two colliders by their serials, lower first, and whether they meet as a trigger pair.
struct PairKey {
  std::uint32_t a = 0;
  std::uint32_t b = 0;
  bool trigger = false;
  friend auto operator<=>(const PairKey&, const PairKey&) = default;
};

// One contact point (or one sweep hit) found in this step, before pairs are formed.
struct StepContact {
  PairKey key;
  ColliderEntry* a = nullptr;
  ColliderEntry* b = nullptr;
  Vector3 point{0.0f};
  Vector3 normal{0.0f};  // out of b, towards a
  float separation = 0.0f;
  float fraction = 1.0f;  // how far into the step the colliders met
  bool hasPoint = false;
  // A whole manifold of one pair stands in for its points, read only if someone wants them;
  // flipped when a is the manifold's second body.
  const btPersistentManifold* manifold = nullptr;
  bool flipped = false;
  std::uint32_t order = 0;
};

struct Pair {
  PairKey key;
  Ref<Collider> a;
  Ref<Collider> b;
};

enum class EventType : std::uint8_t { Enter, Stay, Exit };

struct PendingEvent {
  EventType type = EventType::Enter;
  PairKey key;
  Ref<Collider> a;
  Ref<Collider> b;
  std::uint32_t contactBegin = 0;
  std::uint32_t contactEnd = 0;
  float fraction = 0.0f;
  Vector3 velocityA{0.0f};
  Vector3 velocityB{0.0f};
};

// A module of the runtime (Physics::World() adds it on first use): it steps in each fixed step
// and dispatches that step's events right after.
class World final : public RuntimeModule {
public:
  explicit World(Runtime& runtime);
  ~World() override;
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddJoint(FixedJoint& joint);
  void RemoveJoint(FixedJoint& joint);
  void AddCharacter(CharacterController& controller);
  void RemoveCharacter(CharacterController& controller);

  FrameHookSet Hooks() const override { return {FrameHook::PhysicsStep, FrameHook::PhysicsEvents}; }
  void RunHook(FrameHook hook) override;

  // One fixed step: bring Bullet in line with the scene, step, write back, gather contacts.
  void Step(float dt);
  // Delivers the events the last step gathered.
  void DispatchEvents();
  // Brings shapes and poses in line with the scene before a query.
  void PrepareForQuery();

  Vector3 Gravity() const { return _gravity; }
  void SetGravity(const Vector3& gravity);
  void IgnoreLayers(int a, int b, bool ignore);
  bool IgnoresLayers(int a, int b) const { return _layers.Ignores(a, b); }

  std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                                    std::uint32_t mask, QueryTriggers triggers);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                     std::uint32_t mask, QueryTriggers triggers);

  unsigned MoveCharacter(CharacterController& controller, const Vector3& displacement, bool& grounded,
                         Vector3& moved);

  Rigidbody* BodyOf(const Collider& collider) const;
  // The world inverse inertia of a built dynamic body applied to a torque, or none.
  std::optional<Vector3> InverseInertiaTimes(const Rigidbody& body, const Quaternion& rotation,
                                             const Vector3& torque) const;
  bool JointActive(const FixedJoint& joint) const;
  ColliderEntry* ResolveForQuery(const btCollisionObject* object, int childIndex) const;

  // For the shape pair filter of compound children.
  static World* Current();
  bool ShapesMayTouch(const btCollisionShape* a, const btCollisionShape* b) const {
    return PhysicsInternal::ShapesMayTouch(_layers, a, b);
  }
  bool ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
    return PhysicsInternal::ObjectsMayTouch(_layers, a, b);
  }
  std::optional<bool> PairKind(const ColliderEntry& a, const ColliderEntry& b) const {
    return PhysicsInternal::PairKind(_layers, a, b);
  }

private:
  void Prepare();
  void ReserveForContent();
  BodyEntry* FindOwner(ColliderEntry& entry) const;
  void Attach(ColliderEntry& entry, BodyEntry* body);
  void Detach(ColliderEntry& entry);
  void RemoveOwnObject(ColliderEntry& entry);
  void BuildOwnObject(ColliderEntry& entry);
  void RebuildBody(BodyEntry& body);
  void RemoveBodyFromWorld(BodyEntry& body);
  void PlaceStatic(ColliderEntry& entry, bool force);
  void PlaceAttachedTriggers(BodyEntry& body);
  bool UpdateLocalPoses(BodyEntry& body);
  bool WakeWanted(const BodyEntry& body) const;
  void SetAsleep(BodyEntry& body, bool asleep);
  void WakeTouching(const btCollisionObject& moved, const btVector3& low, const btVector3& high);
  void ApplySettings(BodyEntry& body);
  void PrepareJoints();
  void DropJoint(JointEntry& joint);
  void PlaceCharacters();
  void ReaddLayers();

  void SyncIn(float dt);
  void SyncOut();
  void NoteStaticBounds(const btVector3& low, bool added);
  void UpdateFallLimit();
  void SwitchOffFallen();
  void Sweep();
  bool Untouched(const ColliderEntry& entry) const;
  void Gather();
  void AddContact(ColliderEntry* a, ColliderEntry* b, bool trigger, const Vector3& point, const Vector3& normalOutOfB,
                  float separation, float fraction, bool hasPoint);
  void PurgePairs(std::uint32_t serial);
  bool EventStillValid(const PendingEvent& event) const;
  void Deliver(const PendingEvent& event, bool sideA);
  Vector3 VelocityOf(const ColliderEntry& entry) const;
  static std::uint8_t TakenMessages(const SceneObject& object, std::size_t& seen, std::uint8_t& cached);
  // Whether a component on the collider's object, or on its body's, may want the message.
  static bool SideListens(ColliderEntry& entry, Component::ContactMessage message);
  ColliderEntry* Resolve(const btCollisionObject* object, int childIndex) const;

  Runtime& _runtime;
  Disposable _sceneLoaded;
  BulletMemoryUser _memory;  // first in, last out: Bullet's reserve outlives its objects
  std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<btDbvtBroadphase> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;
  std::unique_ptr<btOverlapFilterCallback> _filter;
  std::unique_ptr<btSphereShape> _placeholder;  // the shape of a body without solid colliders

  std::vector<std::unique_ptr<ColliderEntry>> _colliders;
  std::vector<std::unique_ptr<BodyEntry>> _bodies;
  EntryPool _pool;  // entries for colliders and bodies switched on
  std::vector<std::unique_ptr<JointEntry>> _joints;
  std::vector<std::unique_ptr<CharacterEntry>> _characters;
  std::uint32_t _nextSerial = 1;
  bool _structureDirty = true;
  std::uint32_t _readdLayers = 0;  // layers whose pair rules changed since the last Prepare
  bool _settleLoaded = false;  // a scene was loaded since the last Prepare: the bodies built next are its own

  Vector3 _gravity{0.0f, -9.81f, 0.0f};
  // A dynamic body below this height, well under the bottom of everything static (colliders and
  // triggers without a body), can meet nothing that stays still: it would fall for as long as
  // the scene lasts, so it is switched off after the step. Without statics there is no limit.
  float _fallLimit = -1e30f;
  float _lowestStatic = 1e30f;
  bool _fallLimitDirty = true;
  std::vector<Ref<SceneObject>> _fallen;
  LayerTable _layers;

  // Per step; kept between steps so a steady step allocates nothing.
  std::vector<StepContact> _stepContacts;
  std::vector<ContactPoint> _contacts;
  std::vector<Pair> _previous;
  std::vector<Pair> _current;
  std::vector<PendingEvent> _events;
  // The resting keys in the order the manifolds gave them, this step and the last: while they
  // come in the same order the sorted list of the last step still holds.
  std::vector<PairKey> _restingFound;
  std::vector<PairKey> _restingFoundBefore;
  std::vector<PairKey> _restingKeys;  // touching pairs Bullet left alone this step that nobody hears
  std::uint64_t _steps = 0;
  std::vector<std::pair<const btCollisionObject*, int>> _sweepHits;
  std::vector<float> _sweepFractions;
  Collision _scratch;
  bool _dispatching = false;
  float _dt = 0.02f;
};

}  // namespace Engine::PhysicsInternal
