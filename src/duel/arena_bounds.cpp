/*
 * Tests the card's own position against a world-space box each physics step and does nothing while
 * it is inside. Once outside, it undoes what the throw and any stop changed on the Card, then
 * parks the object under the pool. Card::OnSpawned restores none of that state, so the reset
 * happens here.
 */
#include "duel/arena_bounds.h"

#include "duel/card.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/rigidbody.h"
#include "platform/trace/trace.h"
#include "services/pooling_system.h"

bool ArenaBounds::Contains(const Engine::Vector3& point) const {
  // Edges count as inside: with the default corners a card at y = -2 stays in play and one at y =
  // -2.1 is handed back.
  return point.x >= lowestCorner.x && point.y >= lowestCorner.y && point.z >= lowestCorner.z &&
         point.x <= highestCorner.x && point.y <= highestCorner.y && point.z <= highestCorner.z;
}

void ArenaBounds::FixedUpdate() {
  Engine::SceneObject& card = GetSceneObject();
  const Engine::Vector3 position = GetTransform().Position();
  if (Contains(position)) return;
  Engine::Trace::Write("card.leave", {{"card", card.Name()}, {"position", position}});
  // As the template starts (kinematic and still, colliders and trail on), for its next throw.
  if (Card* thrown = card.GetComponent<Card>()) {
    // While the card counts as stopped, Card::FixedUpdate switches its colliders off every step,
    // so enabling them below would not last without this.
    thrown->ClearStop();
    if (Engine::Rigidbody* body = thrown->Rigidbody()) {
      body->SetIsKinematic(true);
      body->SetVelocity(Engine::Vector3(0.0f));
      body->SetAngularVelocity(Engine::Vector3(0.0f));
    }
    for (const auto& collider : thrown->colliders) {
      if (Engine::Collider* own = collider.Get()) own->SetEnabled(true);
    }
    if (Engine::SceneObject* trail = thrown->trailRoot.Get()) trail->SetActive(true);
  }
  // Back under the pool, where a free copy waits, then off: the pool hands it out again.
  if (GameAssets::Scripts::PoolingSystem* pool = GameAssets::Scripts::PoolingSystem::Instance.Get()) {
    card.SetParent(&pool->GetSceneObject(), true);
  }
  // Reached without a pool too; the card then keeps its current parent.
  card.SetActive(false);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<ArenaBounds>("ArenaBounds")
      .Summary(
          "Switches its card off under the scene's pool once it leaves the arena box (below the floor or past "
          "a far end), so the pool hands it out again.")
      .Field("lowestCorner", &ArenaBounds::lowestCorner)
      .Field("highestCorner", &ArenaBounds::highestCorner);
});

}  // namespace
