/*
 * Supplies both throwers with cards and checks ahead of play that the supply can work.
 * SpawnCardInHand asks the spawner, which asks the scene's pool by template name, and then hands
 * the object to Card::OnSpawned to be seated. The name is the only link between spawner and pool,
 * so the scene check at the end compares the two.
 */
#include "duel/card_spawner.h"

#include <string>
#include <vector>

#include "duel/card.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"
#include "services/pooling_system.h"

using GameAssets::Scripts::PoolingSystem;

Engine::SceneObject* CardSpawner::Spawn() {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* card = cardTemplate.Get();
  if (!pool || !card) return nullptr;
  // Only the name reaches the pool, so renaming a template without its pool entry breaks the
  // match.
  return pool->InstantiateItem(card->Name());
}

Card* SpawnCardInHand(CardSpawner* spawner, Engine::Transform* hand, Character* owner) {
  Engine::SceneObject* spawned = spawner ? spawner->Spawn() : nullptr;
  Card* card = spawned ? spawned->GetComponent<Card>() : nullptr;
  // If the hand or the owner is missing, the card is still returned, but it is neither seated nor
  // given this owner.
  if (card && hand && owner) card->OnSpawned(*hand, *owner);
  return card;
}

namespace {

// A spawner takes its cards from the scene's pool by the template's name; without an entry of that
// name every throw of the run would find no card.
void CheckCardsArePooled(const Engine::Scene& scene, Engine::ValidationContext& context) {
  // Spawners are gathered from all roots before any is judged, because the pool may lie under a
  // later root than the spawner.
  std::vector<const CardSpawner*> spawners;
  const PoolingSystem* pool = nullptr;
  for (const auto& root : scene.RootObjects()) {
    for (const CardSpawner* spawner : root->GetComponentsInChildren<CardSpawner>(true)) spawners.push_back(spawner);
    // The first pool found is the one checked against; later ones are not looked at.
    if (!pool) pool = root->GetComponentInChildren<PoolingSystem>(true);
  }
  for (const CardSpawner* spawner : spawners) {
    const Engine::Template* card = spawner->cardTemplate.Get();
    // No name to compare; the Required mark on the field covers an unset template.
    if (!card) continue;
    if (!pool) {
      context.ErrorOn(*spawner, "the scene has no PoolingSystem to take the cards from");
      continue;
    }
    bool pooled = false;
    for (const PoolingSystem::PoolingItems& entry : pool->poolingItems) {
      // Compares names, not references, just as Spawn does.
      if (entry.itemTemplate && entry.itemTemplate->Name() == card->Name()) pooled = true;
    }
    if (!pooled) {
      context.ErrorOn(*spawner, "cardTemplate: the scene's pool has no entry for the template \"" + card->Name() +
                                    "\", so every spawn would give no card");
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CardSpawner>("CardSpawner")
      .Summary("Hands out an activated card from the scene's pool, keyed by the name of cardTemplate.")
      .Field("cardTemplate", &CardSpawner::cardTemplate)
      .Required();
  // Registered as a scene check because it needs the whole scene: a single spawner cannot see the
  // pool.
  Engine::TypeRegistry::Instance().AddSceneCheck(&CheckCardsArePooled);
});

}  // namespace
