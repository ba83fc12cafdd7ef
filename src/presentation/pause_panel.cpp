/*
 * Stops and restarts the game clock together with showing and hiding a panel. Open and Resume do
 * the work and `open` guards both, so repeated calls change nothing; the static methods forward to
 * the panel in Instance.
 */
#include "presentation/pause_panel.h"

#include "platform/assets/type_builder.h"
#include "platform/core/time.h"
#include "platform/trace/trace.h"

namespace {

void TracePause(bool open) {
  Engine::Trace::Write("pause", {{"open", open}, {"scale", Engine::Time::TimeScale()}});
}

}  // namespace

void PausePanel::OnEnable() { Instance = this; }

void PausePanel::OnDisable() {
  if (open) Resume();
}

bool PausePanel::Open() {
  if (open) return false;
  // An empty button skips this check, so such a panel can open at any time.
  if (const Engine::SceneObject* shown = button.Get(); shown && !shown->ActiveInHierarchy()) return false;
  open = true;
  // Slow motion stays slow motion after the pause.
  scaleBefore = Engine::Time::TimeScale();
  // Has to come after the scale is saved: in slow motion at 0.3, Open keeps 0.3 and sets 0, and
  // Resume sets 0.3 again.
  Engine::Time::SetTimeScale(0.0f);
  if (Engine::SceneObject* shown = panel.Get()) shown->SetActive(true);
  TracePause(true);
  return true;
}

void PausePanel::Resume() {
  if (!open) return;
  // Cleared before the panel is hidden: if hiding it disables this component, OnDisable finds
  // nothing left to resume.
  open = false;
  Engine::Time::SetTimeScale(scaleBefore);
  if (Engine::SceneObject* shown = panel.Get()) shown->SetActive(false);
  TracePause(false);
}

void PausePanel::Toggle() {
  if (open) {
    Resume();
  } else {
    Open();
  }
}

bool PausePanel::IsPaused() {
  const PausePanel* current = Instance.Get();
  return current && current->open;
}

bool PausePanel::OpenCurrent() {
  PausePanel* current = Instance.Get();
  return current && current->Open();
}

bool PausePanel::ToggleCurrent() {
  PausePanel* current = Instance.Get();
  if (!current) return false;
  // Opening may be refused and passes that answer on; resuming an open panel always counts as
  // handled.
  if (!current->open) return current->Open();
  current->Resume();
  return true;
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<PausePanel>("PausePanel")
      .Summary(
          "The pause: Open shows panel and stops the game clock (time scale 0) while button, if set, is shown; "
          "Resume hides it and gives the clock its scale back; Toggle does either. The window calls "
          "PausePanel::OpenCurrent on focus loss and PausePanel::ToggleCurrent on Esc.")
      .Field("panel", &PausePanel::panel)
      .Required()
      .Field("button", &PausePanel::button)
      .Operation("Open", &PausePanel::Open)
      .Operation("Resume", &PausePanel::Resume)
      .Operation("Toggle", &PausePanel::Toggle);
});

}  // namespace
