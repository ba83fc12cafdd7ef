/*
 * Switches a panel on after a wait in game time. `pending` is set from Show until Due, so calls in
 * between fold into the one already scheduled.
 */
#include "presentation/delayed_panel.h"

#include "platform/assets/type_builder.h"
#include "platform/rx/scheduler.h"

void DelayedPanel::Show() {
  if (pending) return;
  pending = true;
  Engine::Rx::Scheduler::Current().Schedule(delaySeconds, *this, &DelayedPanel::Due, 0);
}

void DelayedPanel::Due(Engine::Object& owner, std::uint32_t) {
  DelayedPanel& beat = static_cast<DelayedPanel&>(owner);
  // Cleared whether or not the panel still exists, so a later Show can schedule again.
  beat.pending = false;
  if (Engine::SceneObject* shown = beat.panel.Get()) shown->SetActive(true);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<DelayedPanel>("DelayedPanel")
      .Summary("Show switches panel on delaySeconds of game time later (0.6 by default); one at a time.")
      .Field("panel", &DelayedPanel::panel)
      .Required()
      .Field("delaySeconds", &DelayedPanel::delaySeconds)
      .Operation("Show", &DelayedPanel::Show);
});

}  // namespace
