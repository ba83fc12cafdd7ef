#include "presentation/effect_lifetime.h"

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/rx/scheduler.h"

void EffectLifetime::OnEnable() {
  // A scheduled call rather than a timer subscription: an effect starts without an allocation.
  ++_use;
  Engine::Rx::Scheduler::Current().Schedule(duration, *this, &EndUse, _use);
}

void EffectLifetime::OnDisable() { ++_use; }

void EffectLifetime::EndUse(Engine::Object& owner, std::uint32_t use) {
  auto& lifetime = static_cast<EffectLifetime&>(owner);
  // A wait of an earlier use (ended early by someone else) finds its use over.
  if (use == lifetime._use) lifetime.GetSceneObject().SetActive(false);
}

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
