#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

// Hands out cards from the scene's pool, keyed by the card template's name.
class CardSpawner final : public Engine::Component {
public:
  Engine::Ref<Engine::Template> cardTemplate;

  // An inactive pooled copy, activated; none when the pool has no copy to give (or there is no
  // pool or template).
  Engine::SceneObject* Spawn();
};
