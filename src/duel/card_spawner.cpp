#include "duel/card_spawner.h"

#include "platform/assets/type_builder.h"
#include "services/pooling_system.h"

using GameAssets::Scripts::PoolingSystem;

Engine::SceneObject* CardSpawner::Spawn() {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* card = cardTemplate.Get();
  if (!pool || !card) return nullptr;
  return pool->InstantiateItem(card->Name());
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CardSpawner>("CardSpawner")
      .Summary("Hands out an activated card from the scene's pool, keyed by the name of cardTemplate.")
      .Field("cardTemplate", &CardSpawner::cardTemplate)
      .Required();
});

}  // namespace
