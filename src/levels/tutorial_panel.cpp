#include "levels/tutorial_panel.h"

#include "platform/assets/type_builder.h"
#include "platform/rx/rx.h"

namespace GameAssets::Scripts::UI {

void TutorialPanel::Awake() {
  thisTutorialLevel = false;
  SetContentActive(false);
  // The subscriptions end with the object; the handle keeps them off a panel removed before it.
  const Engine::Ref<TutorialPanel> self(this);
  if (Corvane::GameEvent* shown = onFirstTutorialShowed.Get()) {
    shown
        ->Subscribe([self](const Engine::Rx::Unit&) {
          if (TutorialPanel* panel = self.Get()) panel->thisTutorialLevel = true;
        })
        .AddTo(GetSceneObject());
  }
  if (Corvane::GameEvent* start = onGameStart.Get()) {
    start
        ->Subscribe([self](const Engine::Rx::Unit&) {
          if (TutorialPanel* panel = self.Get()) panel->GameStarted();
        })
        .AddTo(GetSceneObject());
  }
}

void TutorialPanel::GameStarted() {
  if (!thisTutorialLevel) return;
  SetContentActive(true);
  // A start while the content is up shows it for the whole duration again, so an earlier timer
  // must not cut it short.
  _hide.Dispose();
  const Engine::Ref<TutorialPanel> self(this);
  _hide = Engine::Rx::Timer(skipTutorialDuration).Subscribe([self](const Engine::Rx::Unit&) {
    if (TutorialPanel* panel = self.Get()) panel->SetContentActive(false);
  });
  _hide.AddTo(GetSceneObject());
}

void TutorialPanel::SetContentActive(bool active) {
  if (Engine::SceneObject* object = content.Get()) object->SetActive(active);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<TutorialPanel>("TutorialPanel")
      .Summary(
          "Shows content for skipTutorialDuration seconds of game time at every onGameStart once "
          "onFirstTutorialShowed has been raised since the panel was created; hidden otherwise.")
      .Field("skipTutorialDuration", &TutorialPanel::skipTutorialDuration)
      .Field("content", &TutorialPanel::content)
      .Required()
      .Field("onGameStart", &TutorialPanel::onGameStart)
      .Required()
      .Field("onFirstTutorialShowed", &TutorialPanel::onFirstTutorialShowed)
      .Required();
});

}  // namespace
}  // namespace GameAssets::Scripts::UI
