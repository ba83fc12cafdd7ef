#include "presentation/vfx_spawner.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/tween/transform_tweens.h"
#include "services/pooling_system.h"

using GameAssets::Scripts::PoolingSystem;

void VFXSpawner::OnEnable() { Instance = this; }

void VFXSpawner::PlayBottleSplashVFX(const Engine::Vector3& origin) {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* splash = bottleSplashVFX.Get();
  if (!pool || !splash) return;
  pool->InstantiateItem(splash->Name(), origin);
}

void VFXSpawner::SpawnPop(const Engine::Vector3& origin) {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* pop = popTemplate.Get();
  if (!pool || !pop) return;
  Engine::SceneObject* item = pool->InstantiateItem(pop->Name(), origin);
  // A pop without a child has nothing to animate; it goes back to the pool at once rather than
  // holding its item for good.
  if (!item) return;
  if (item->ChildCount() == 0) {
    item->SetActive(false);
    return;
  }
  const Engine::Ref<Engine::SceneObject> used(*item);
  Engine::ScaleTo(item->Child(0).GetTransform(), PopScale, PopLegSeconds)
      .SetLoops(2, Engine::LoopType::Yoyo)
      .SetEase(Engine::Ease::InOutQuart)
      .OnComplete([used] {
        if (Engine::SceneObject* object = used.Get()) object->SetActive(false);
      });
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<VFXSpawner>("VFXSpawner")
      .Summary(
          "Pooled hit effects: a splash where a card enters a target, and a pop whose first child scales to 1 "
          "and back before it returns to the pool. The templates' names are the pool keys.")
      .Field("bottleSplashVFX", &VFXSpawner::bottleSplashVFX)
      .Required()
      .Field("popTemplate", &VFXSpawner::popTemplate)
      .Required()
      .Operation("PlayBottleSplashVFX", &VFXSpawner::PlayBottleSplashVFX)
      .Operation("SpawnPop", &VFXSpawner::SpawnPop);
});

}  // namespace
