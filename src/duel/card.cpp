#include "duel/card.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "duel/knife_sliceable_async.h"
#include "platform/assets/type_builder.h"
#include "platform/core/random.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/trace/trace.h"
#include "platform/tween/transform_tweens.h"
#include "presentation/camera_controller.h"
#include "presentation/duel_sounds.h"
#include "presentation/haptic_controller.h"
#include "presentation/vfx_spawner.h"

using GameAssets::Scripts::HapticController;

namespace {

void PlayHaptic(Engine::HapticKind kind) {
  if (HapticController* haptics = HapticController::Instance().Get()) haptics->Haptic(kind);
}

// How far back along its flight a card looks for the face it came through: more than it flies in
// one physics step.
constexpr float EntrySearch = 2.5f;
// The splash shows this far in front of the face, so it is not drawn inside the part.
constexpr float SplashLift = 0.15f;

struct Entry {
  Engine::Vector3 point{0.0f};
  Engine::Vector3 normal{0.0f};
  bool found = false;
};

// Where a card flying with `velocity` came into `part`: the first point of the part's box on the
// card's path, from a little way back along it. Worked out here rather than by a physics query,
// so a hit allocates nothing. A part of another shape (a cut piece's hull), a path that misses
// the box (a card that only grazed it) or a card at rest gives none.
Entry EntryInto(const Engine::Collider& part, const Engine::Vector3& position, const Engine::Vector3& velocity) {
  Entry entry;
  const auto* box = dynamic_cast<const Engine::BoxCollider*>(&part);
  const float speed = glm::length(velocity);
  if (!box || speed <= 1e-4f) return entry;
  const Engine::Transform& frame = part.GetTransform();
  const Engine::Vector3 from = position - velocity / speed * EntrySearch;
  const Engine::Vector3 origin = frame.InverseTransformPoint(from) - box->Center();
  const Engine::Vector3 path = frame.InverseTransformPoint(from + velocity / speed * (2.0f * EntrySearch)) -
                               box->Center() - origin;
  const Engine::Vector3 half = box->Size() * 0.5f;
  // The slabs of the three axes: the path enters the box where it has entered all three.
  float enter = 0.0f, leave = 1.0f;
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(path[i]) < 1e-7f) {
      if (std::abs(origin[i]) > half[i]) return entry;
      continue;
    }
    float near = (-half[i] - origin[i]) / path[i];
    float far = (half[i] - origin[i]) / path[i];
    if (near > far) std::swap(near, far);
    if (near > enter) {
      enter = near;
      axis = i;
    }
    leave = std::min(leave, far);
    if (enter > leave) return entry;
  }
  // Already inside at the start of the search: no face to name.
  if (axis < 0) return entry;
  Engine::Vector3 normal(0.0f);
  normal[axis] = path[axis] > 0.0f ? -1.0f : 1.0f;
  entry.point = frame.TransformPoint(origin + path * enter + box->Center());
  entry.normal = glm::normalize(frame.TransformDirection(normal));
  entry.found = true;
  return entry;
}

// Every owner type other than Player is traced as AI.
const char* OwnerName(const Character* owner) {
  if (!owner) return "";
  return owner->CharacterType() == CharacterType::Player ? "Player" : "AI";
}

}  // namespace

void Card::OnSpawned(Engine::Transform& parent, Character& cardOwner) {
  owner = cardOwner;
  // All looks are hidden first, so exactly one ends up visible whichever were switched on before.
  for (const auto& model : cardModels) {
    if (Engine::SceneObject* object = model.Get()) object->SetActive(false);
  }
  if (!cardModels.empty()) {
    // The draw serves as an index with no further check, so it relies on the integer Range leaving
    // out its upper bound: with 3 looks it must give 0, 1 or 2.
    const int shown = Engine::Random::Range(0, static_cast<int>(cardModels.size()));
    if (Engine::SceneObject* object = cardModels[static_cast<std::size_t>(shown)].Get()) object->SetActive(true);
  }
  Engine::Transform& transform = GetTransform();
  // The parent is set before the local position and angles, which are relative to it; zeros then
  // place the card exactly on the hand.
  transform.SetParent(&parent);
  transform.SetLocalPosition(Engine::Vector3(0.0f));
  transform.SetLocalEulerAngles(Engine::Vector3(0.0f));
  if (cardOwner.CharacterType() == CharacterType::Player) {
    if (CameraController* camera = CameraController::Instance.Get()) camera->SetCameraFollowTarget(transform);
  }
}

bool Card::IsOpponents() const {
  const Character* thrower = owner.Get();
  return thrower && thrower->CharacterType() == CharacterType::AI;
}

void Card::Launch() {
  PlayHaptic(Engine::HapticKind::LightImpact);
  if (DuelSounds* sounds = DuelSounds::Instance.Get()) sounds->PlayThrow(IsOpponents());
  GetTransform().SetEulerAngles(ThrowAngles);
  if (Engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(false);
}

void Card::Throw(const Engine::Vector3& forceVector) {
  Launch();
  Engine::Rigidbody* body = rigidbody.Get();
  // Without a body the throw ends here, with the haptic played and the card already turned.
  if (!body) return;
  body->AddForce(forceVector, Engine::ForceMode::Force);
  // Missing configs mean no spin, but the card still flies.
  const float spin = gameConfigs ? gameConfigs->CardRotateForce() : 0.0f;
  body->AddRelativeTorque(Engine::Vector3(0.0f, spin, 0.0f), Engine::ForceMode::Impulse);
}

// The direction is a displacement and must not be normalised, because its length sets the speed:
// (3, 1, 8) gives the velocity (6, 2, 16). The velocity is set rather than added, so nothing from
// earlier motion remains in it.
void Card::ThrowWithVelocity(const Engine::Vector3& direction) {
  Launch();
  if (Engine::Rigidbody* body = rigidbody.Get()) {
    body->SetVelocity(direction * ThrowVelocityFactor);
    const float spin = gameConfigs ? gameConfigs->CardRotateForce() : 0.0f;
    body->AddRelativeTorque(Engine::Vector3(0.0f, spin, 0.0f), Engine::ForceMode::Impulse);
  }
  // Decided at the throw, without waiting for a hit, and independent of whether there is a body.
  const Character* thrower = owner.Get();
  if (thrower && thrower->CharacterType() == CharacterType::Player && thrower->IsOnLastLine()) {
    if (Corvane::GameEvent* success = onCardSuccess.Get()) success->Raise();
  }
}

void Card::OnTriggerEnter(Engine::Collider& other) {
  // A card still in a hand rides there kinematic: carried into a part (a character walking up to
  // the target) it neither splashes nor scores, so only a thrown card sticks in the board. The
  // part's own slicer still cuts where the blade passes.
  if (const Engine::Rigidbody* body = rigidbody.Get(); body && body->IsKinematic()) return;
  // Glancing off whatever stopped it, the card has no more say in the duel.
  if (stopped) return;
  const Engine::Rigidbody* flying = rigidbody.Get();
  Engine::SceneObject& part = other.GetSceneObject();
  if (!part.CompareTag("Cutable")) {
    // Solid scenery without a body of its own (a wall, the floor, a pillar) is in the way too.
    if (!other.IsTrigger() && !other.AttachedRigidbody()) {
      const Entry entry =
          EntryInto(other, GetTransform().Position(), flying ? flying->Velocity() : Engine::Vector3(0.0f));
      Stop(entry.found ? entry.normal : Engine::Vector3(0.0f));
    }
    return;
  }
  const KnifeSliceableAsync* sliceable = part.GetComponent<KnifeSliceableAsync>();
  const bool isBase = sliceable && sliceable->IsBaseObject();
  Engine::Trace::Write("card.hit", {{"owner", OwnerName(owner.Get())}, {"part", part.Name()}, {"base", isBase}});

  // The splash shows on the face the card came through, in front of it.
  const Entry entry =
      EntryInto(other, GetTransform().Position(), flying ? flying->Velocity() : Engine::Vector3(0.0f));
  // Without a face, the card's own place: where it touched, which is outside the part's middle.
  const Engine::Vector3 at = entry.found ? entry.point + entry.normal * SplashLift : GetTransform().Position();
  if (VFXSpawner* effects = VFXSpawner::Instance.Get()) {
    // The opponent scores on the far face of the board: its splash is made to show past the edges.
    if (isBase && IsOpponents()) {
      effects->PlayOpponentSplashVFX(at);
    } else {
      effects->PlayBottleSplashVFX(at);
    }
  }
  if (!isBase) {
    // The part cuts itself with this card's knife; unless it lets cards through, the card goes
    // no farther.
    if (!sliceable || sliceable->StopsCards()) Stop(entry.found ? entry.normal : Engine::Vector3(0.0f));
    return;
  }

  for (const auto& collider : colliders) {
    if (Engine::Collider* own = collider.Get()) own->SetEnabled(false);
  }
  if (Engine::SceneObject* trail = trailRoot.Get()) trail->SetActive(false);
  if (Engine::Rigidbody* body = rigidbody.Get()) body->SetIsKinematic(true);
  Engine::Transform& transform = GetTransform();
  // The card sticks in the face it came through, wherever the step left it.
  if (entry.found) transform.SetPosition(entry.point);
  transform.SetParent(&part.GetTransform(), true);
  // Not kept: the wobble plays once and stays at its end.
  Engine::LocalRotate(transform, WobbleAngles, WobbleSeconds)
      .SetRelative()
      .SetLoops(1, Engine::LoopType::Yoyo)
      .SetEase(gameConfigs ? gameConfigs->CardBounceAnimationEase() : Engine::Ease::Unset);

  Character* scorer = owner.Get();
  // A card still in flight when the session was decided sticks, and that is all.
  if (scorer && scorer->IsSessionOver()) return;
  // The player's first two scoring hits pop; the decisive third and the opponent's never do.
  if (scorer && scorer->CharacterType() == CharacterType::Player && scorer->LineCount() <= 2) {
    if (VFXSpawner* effects = VFXSpawner::Instance.Get()) effects->SpawnPop(at);
  }
  if (DuelSounds* sounds = DuelSounds::Instance.Get()) sounds->PlayHit(IsOpponents());
  if (scorer) scorer->OnHitTarget();
  PlayHaptic(Engine::HapticKind::HeavyImpact);
}

void Card::Stop(const Engine::Vector3& normal) {
  stopped = true;
  if (Engine::SceneObject* trail = trailRoot.Get()) trail->SetActive(false);
  Engine::Rigidbody* body = rigidbody.Get();
  if (!body) return;
  // Mirrored in the face it hit (straight back without one), slowed to a glance, then it drops.
  const Engine::Vector3 velocity = body->Velocity();
  const Engine::Vector3 back =
      glm::dot(normal, normal) > 0.25f ? velocity - 2.0f * glm::dot(velocity, normal) * normal : -velocity;
  body->SetVelocity(back * GlanceSpeed);
  gravityBeforeStop = body->UseGravity();
  body->SetUseGravity(true);
}

void Card::FixedUpdate() {
  if (!stopped) return;
  for (const auto& collider : colliders) {
    if (Engine::Collider* own = collider.Get(); own && own->Enabled()) own->SetEnabled(false);
  }
}

void Card::ClearStop() {
  if (!stopped) return;
  stopped = false;
  if (Engine::Rigidbody* body = rigidbody.Get()) body->SetUseGravity(gravityBeforeStop);
}

namespace {

// The tag is looked for on the object that holds each collider, so tagging only the card's root
// does not help a collider on a child.
bool HasSlicerCollider(const Engine::SceneObject& card) {
  for (const Engine::Collider* collider : card.GetComponentsInChildren<Engine::Collider>(true)) {
    if (collider->GetSceneObject().CompareTag("Slicer")) return true;
  }
  return false;
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<Card>("Card")
      .Summary(
          "The thrown card: OnSpawned puts it in a hand with one of its looks; Throw (a force) and ThrowWithVelocity "
          "(velocity = direction x 2) launch it spinning at the angles (0, 0, 340). Entering a \"Cutable\" part it "
          "splashes; in a base part it sticks, wobbles, pops on the player's first two hits and scores for its owner; "
          "an ordinary part (unless its stopsCards is off), or solid scenery without a body, stops it: it glances back, "
          "drops and scores no more.")
      .Field("rigidbody", &Card::rigidbody)
      .Required()
      .Field("gameConfigs", &Card::gameConfigs)
      .Required()
      .Field("cardModels", &Card::cardModels)
      .Field("knife", &Card::knife)
      .Required()
      .Field("onCardSuccess", &Card::onCardSuccess)
      .Required()
      .Field("trailRoot", &Card::trailRoot)
      .Field("colliders", &Card::colliders)
      .Operation("Throw", &Card::Throw)
      .Operation("ThrowWithVelocity", &Card::ThrowWithVelocity)
      .Validate([](const Card& card, Engine::ValidationContext& context) {
        if (card.cardModels.empty()) context.ErrorAt("/cardModels", "a card needs at least one look in cardModels");
        if (!card.IsAttached()) return;
        if (!card.GetSceneObject().GetComponentInChildren<Engine::Knife>(true)) {
          context.Error("a card needs a Knife on its object or a child: the parts it passes are cut with it");
        }
        if (!HasSlicerCollider(card.GetSceneObject())) {
          context.Error("a card needs a collider tagged \"Slicer\" on its object or a child, or no part is ever cut");
        }
      });
});

}  // namespace
