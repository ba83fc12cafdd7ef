#include "presentation/effect_lifetime.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/rx/rx.h"

void EffectLifetime::OnEnable() {
  const Engine::Ref<Engine::SceneObject> object(GetSceneObject());
  _wait = Engine::Rx::Timer(duration).Subscribe([object](const Engine::Rx::Unit&) {
    if (Engine::SceneObject* played = object.Get()) played->SetActive(false);
  });
  _wait.AddTo(GetSceneObject());
}

void EffectLifetime::OnDisable() { _wait.Dispose(); }

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<EffectLifetime>("EffectLifetime")
      .Summary(
          "Deactivates its object duration seconds of game time after each enabling, handing a pooled effect "
          "back to its pool.")
      .Field("duration", &EffectLifetime::duration)
      .Validate([](const EffectLifetime& lifetime, Engine::ValidationContext& context) {
        if (lifetime.duration >= 0.0f) return;
        context.ErrorAt("/duration", "expected 0 or more seconds, found " + std::to_string(lifetime.duration));
      });
});

}  // namespace
