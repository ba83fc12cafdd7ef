#pragma once

#include "platform/core/disposable.h"
#include "platform/core/response_list.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "toolkit/event_raisers.h"

namespace BraskFramework::EventRaisers::SceneEventRaisers {

// While enabled, runs its responses with the scene and the load mode each time a scene has been
// loaded additively (a level into the base scene); loads that replace the open scenes are
// ignored. A scene loaded while it is disabled is missed.
class SceneLoaded final : public EventRaiser {
public:
  // The responses' arguments: the loaded scene and how it was loaded.
  using Event = Engine::ResponseList<Engine::Scene&, Engine::LoadSceneMode>;

  void OnEnable() override;
  void OnDisable() override;

  void OnSceneLoaded(Engine::Scene& scene, Engine::LoadSceneMode mode);

  Event onHappened;

private:
  Engine::Disposable _subscription;
};

}  // namespace BraskFramework::EventRaisers::SceneEventRaisers
