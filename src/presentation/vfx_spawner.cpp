/*
 * Plays hit effects by asking the scene's pool for a copy under a template's name, and registers
 * the component together with its checks. Each play method looks up the pool when called, so it
 * does nothing until a pool has published itself in Awake. A splash is left alone once placed,
 * while a pop is animated here and then deactivated, which frees it for the pool. The scene check
 * at the end applies the same name lookup to the authored data, so a missing pool entry is
 * reported as an error.
 */
#include "presentation/vfx_spawner.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"
#include "platform/tween/transform_tweens.h"
#include "services/pooling_system.h"

using GameAssets::Scripts::PoolingSystem;

namespace {

// Effects leave no other mark in a headless run, so each one placed is a trace line.
void TraceEffect(const char* effect, const std::string& name, const Engine::Vector3& origin) {
  // Tested before the field list is built, so an effect costs only this check while tracing is
  // off.
  if (!Engine::Trace::On()) return;
  Engine::Trace::Write("effect.play", {{"effect", effect}, {"template", name}, {"position", origin}});
}

}  // namespace

void VFXSpawner::OnEnable() { Instance = this; }

void VFXSpawner::PlayBottleSplashVFX(const Engine::Vector3& origin) {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* splash = bottleSplashVFX.Get();
  if (!pool || !splash) return;
  // Only the position is set, so a reused copy keeps its last rotation and parent. The pool gives
  // null when no copy is free and it may not grow; then no trace is written.
  if (pool->InstantiateItem(splash->Name(), origin)) TraceEffect("splash", splash->Name(), origin);
}

void VFXSpawner::PlayOpponentSplashVFX(const Engine::Vector3& origin) {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* splash = opponentSplashVFX.Get();
  // The fallback depends on the reference alone: when the template is set but the pool yields no
  // copy, no ordinary splash replaces it.
  if (!splash) {
    PlayBottleSplashVFX(origin);
    return;
  }
  if (pool && pool->InstantiateItem(splash->Name(), origin)) TraceEffect("splash", splash->Name(), origin);
}

void VFXSpawner::SpawnPop(const Engine::Vector3& origin) {
  PoolingSystem* pool = PoolingSystem::Instance.Get();
  const Engine::Template* pop = popTemplate.Get();
  if (!pool || !pop) return;
  Engine::SceneObject* item = pool->InstantiateItem(pop->Name(), origin);
  // A pop without a child has nothing to animate; it goes back to the pool at once rather than
  // holding its item for good.
  if (!item) return;
  TraceEffect("pop", pop->Name(), origin);
  if (item->ChildCount() == 0) {
    item->SetActive(false);
    return;
  }
  // The tween outlives this call, so its callback holds a Ref, which reads empty if the copy is
  // destroyed meanwhile.
  const Engine::Ref<Engine::SceneObject> used(*item);
  // Two yoyo loops are one leg out and one back: a child at scale 0.2 reaches 1 after 0.7 seconds
  // and is at 0.2 again after 1.4, ready for the copy's next use.
  Engine::ScaleTo(item->Child(0).GetTransform(), PopScale, PopLegSeconds)
      .SetLoops(2, Engine::LoopType::Yoyo)
      .SetEase(Engine::Ease::InOutQuart)
      .OnComplete([used] {
        if (Engine::SceneObject* object = used.Get()) object->SetActive(false);
      });
}

namespace {

// Every spawner of a scene takes its effects from the scene's pool, so the pool's first entry of
// each effect's name must be there; otherwise every splash or pop of a run would quietly be none.
void CheckEffectsArePooled(const Engine::Scene& scene, Engine::ValidationContext& context) {
  // Spawners are gathered from every root before any is checked, because the pool may sit under a
  // later root.
  std::vector<const VFXSpawner*> spawners;
  const PoolingSystem* pool = nullptr;
  for (const auto& root : scene.RootObjects()) {
    for (const VFXSpawner* spawner : root->GetComponentsInChildren<VFXSpawner>(true)) spawners.push_back(spawner);
    if (!pool) pool = root->GetComponentInChildren<PoolingSystem>(true);
  }
  for (const VFXSpawner* spawner : spawners) {
    if (!pool) {
      context.ErrorOn(*spawner, "the scene has no PoolingSystem to take the splash and pop effects from");
      continue;
    }
    // Each literal decays to const char* in its pair, so the three pairs share one type and can
    // form a list.
    for (const auto& [field, effect] : {std::pair{"bottleSplashVFX", spawner->bottleSplashVFX.Get()},
                                        std::pair{"opponentSplashVFX", spawner->opponentSplashVFX.Get()},
                                        std::pair{"popTemplate", spawner->popTemplate.Get()}}) {
      if (!effect) continue;
      bool pooled = false;
      for (const PoolingSystem::PoolingItems& entry : pool->poolingItems) {
        // Names are compared, not references, because play requests go by name too.
        if (entry.itemTemplate && entry.itemTemplate->Name() == effect->Name()) pooled = true;
      }
      if (pooled) continue;
      context.ErrorOn(*spawner, std::string(field) + ": the scene's pool has no entry for the template \"" +
                                    effect->Name() + "\", so every request for it would give none");
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<VFXSpawner>("VFXSpawner")
      .Summary(
          "Pooled hit effects: a splash where a card enters a target (opponentSplashVFX, if set, for the "
          "opponent's scoring hits), and a pop whose first child scales to 1 "
          "and back before it returns to the pool. The templates' names are the pool keys.")
      .Field("bottleSplashVFX", &VFXSpawner::bottleSplashVFX)
      .Required()
      .Field("opponentSplashVFX", &VFXSpawner::opponentSplashVFX)
      .Field("popTemplate", &VFXSpawner::popTemplate)
      .Required()
      .Operation("PlayBottleSplashVFX", &VFXSpawner::PlayBottleSplashVFX)
      .Operation("PlayOpponentSplashVFX", &VFXSpawner::PlayOpponentSplashVFX)
      .Operation("SpawnPop", &VFXSpawner::SpawnPop)
      .Validate([](const VFXSpawner& spawner, Engine::ValidationContext& context) {
        const Engine::Template* pop = spawner.popTemplate.Get();
        if (pop && pop->Root().ChildCount() == 0) {
          context.ErrorAt("/popTemplate", "the pop template \"" + pop->Name() +
                                              "\" has no child to scale; each pop would end at once");
        }
      });
  // A separate scene check is needed because Validate is handed a single spawner, while the pool
  // is another component of the scene.
  Engine::TypeRegistry::Instance().AddSceneCheck(&CheckEffectsArePooled);
});

}  // namespace
