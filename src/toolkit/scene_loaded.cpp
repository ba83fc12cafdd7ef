/*
 * Relays the scene manager's load notifications to authored responses, holding one subscription
 * from enabling to disabling.
 */
#include "toolkit/scene_loaded.h"

#include "platform/core/runtime.h"

namespace BraskFramework::EventRaisers::SceneEventRaisers {

void SceneLoaded::OnEnable() {
  // Dropping any earlier subscription first keeps a repeated enable from delivering each load
  // twice.
  _subscription.Dispose();
  _subscription = Engine::Scenes().sceneLoaded.Subscribe(
      [this](Engine::Scene& scene, Engine::LoadSceneMode mode) { OnSceneLoaded(scene, mode); });
}

void SceneLoaded::OnDisable() { _subscription.Dispose(); }

void SceneLoaded::OnSceneLoaded(Engine::Scene& scene, Engine::LoadSceneMode mode) {
  if (mode == Engine::LoadSceneMode::Additive) onHappened.Invoke(scene, mode);
}

}  // namespace BraskFramework::EventRaisers::SceneEventRaisers
