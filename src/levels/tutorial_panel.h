#pragma once

#include "platform/core/component.h"
#include "platform/core/disposable.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "signals/game_event_base.h"

namespace GameAssets::Scripts::UI {

// Shows the tutorial content at play start on a level whose tutorial fired: once
// onFirstTutorialShowed has been raised since the panel was created, every onGameStart shows the
// content for skipTutorialDuration seconds of game time. The flag lasts as long as the panel.
class TutorialPanel final : public Engine::Component {
public:
  // Authored.
  float skipTutorialDuration = 1.0f;  // seconds the content stays visible
  Engine::Ref<Engine::SceneObject> content;
  Engine::Ref<Corvane::GameEvent> onGameStart;
  Engine::Ref<Corvane::GameEvent> onFirstTutorialShowed;

  // Hides the content and subscribes to both channels for the lifetime of the panel's object.
  void Awake() override;

  bool ThisTutorialLevel() const { return thisTutorialLevel; }

private:
  void GameStarted();
  void SetContentActive(bool active);

  bool thisTutorialLevel = false;
  Engine::Disposable _hide;
};

}  // namespace GameAssets::Scripts::UI
