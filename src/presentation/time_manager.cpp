/*
 * Drives the engine's time scale and physics step together from two event channels. Enabling
 * resets the clock to normal, publishes the manager and subscribes; after that a card success
 * slows the clock and the game's end restores it. Both directions go through ApplyTimeScale, which
 * writes the scale and the step as a pair.
 */
#include "presentation/time_manager.h"

#include "platform/assets/type_builder.h"
#include "platform/core/time.h"
#include "platform/trace/trace.h"

void TimeManager::OnEnable() {
  UnDoSlowMotion();
  Instance = this;
  // The handlers hold this reference instead of `this`: the subscriptions are tied to the scene
  // object, and a manager destroyed before it reads empty and is skipped.
  const Engine::Ref<TimeManager> self(*this);
  if (Corvane::GameEventBase<>* channel = onCardSuccess.Get()) {
    channel->Subscribe([self](const Engine::Rx::Unit&) {
      if (TimeManager* manager = self.Get()) manager->DoSlowMotion();
    }).AddTo(GetSceneObject());
  }
  if (Corvane::GameEventBase<>* channel = onGameEnded.Get()) {
    channel->Subscribe([self](const Engine::Rx::Unit&) {
      if (TimeManager* manager = self.Get()) manager->UnDoSlowMotion();
    }).AddTo(GetSceneObject());
  }
}

void TimeManager::DoSlowMotion() { ApplyTimeScale(SlowMotionTimeScale); }

void TimeManager::UnDoSlowMotion() { ApplyTimeScale(NormalTimeScale); }

void TimeManager::ApplyTimeScale(float scale) {
  // Set first, because the step is computed from the scale read back: 0.3 * 0.02 = 0.006.
  Engine::Time::SetTimeScale(scale);
  // The step follows the scale the clock now holds, so the physics keeps its real-time rate.
  const float step = Engine::Time::TimeScale() * RealPhysicsStep;
  Engine::Time::SetFixedDeltaTime(step);
  Engine::Trace::Write("time.scale", {{"scale", Engine::Time::TimeScale()}, {"fixedStep", Engine::Time::FixedDeltaTime()}});
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<TimeManager>("TimeManager")
      .Summary(
          "Slow motion: every raise of onCardSuccess sets the time scale to 0.3 with a physics step of 0.006; "
          "onGameEnded, UnDoSlowMotion and every enabling set them back to 1 and 0.02.")
      .Field("onCardSuccess", &TimeManager::onCardSuccess)
      .Required()
      .Field("onGameEnded", &TimeManager::onGameEnded)
      .Required()
      .Operation("UnDoSlowMotion", &TimeManager::UnDoSlowMotion);
});

}  // namespace
