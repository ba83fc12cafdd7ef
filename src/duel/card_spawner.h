#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"

class Card;
class Character;

// Hands out cards from the scene's pool, keyed by the card template's name.
class CardSpawner final : public Engine::Component {
public:
  Engine::Ref<Engine::Template> cardTemplate;

  // An inactive pooled copy, activated; none when the pool has no copy to give (or there is no
  // pool or template).
  Engine::SceneObject* Spawn();
};

// A throwers' new card: one from the spawner, put into `hand` for `owner` when all three are there.
// The card, or none when the spawner gave no object with a Card.
Card* SpawnCardInHand(CardSpawner* spawner, Engine::Transform* hand, Character* owner);
