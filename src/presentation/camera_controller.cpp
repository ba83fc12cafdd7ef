/*
 * Moves a camera rig between a normal shot and a timed success shot, and remembers which transform
 * to follow meanwhile. A raise of the event channel sets isCardSuccess and schedules the reset.
 * While the flag is set, new targets only go into cachedTarget; the reset clears the flag and
 * hands the latest of them to the follow camera.
 */
#include "presentation/camera_controller.h"

#include "platform/assets/type_builder.h"
#include "platform/rx/rx.h"
#include "platform/rx/scheduler.h"
#include "platform/trace/trace.h"
#include "presentation/time_manager.h"

namespace {

// One line per shot the rig is sent to, with the object the follow camera holds (or will hold).
void TraceShot(const char* shot, const Engine::Transform* follow) {
  // Leaves before the field list is built, so a shot copies no names while tracing is off.
  if (!Engine::Trace::On()) return;
  Engine::Trace::Write("camera.shot",
                       {{"shot", shot}, {"follow", follow ? follow->GetSceneObject().Name() : std::string()}});
}

}  // namespace

void CameraController::OnEnable() {
  Instance = this;
  Corvane::GameEventBase<>* channel = onCardSuccess.Get();
  if (!channel) return;
  // The callback holds a Ref instead of `this` and resolves it at each raise, so a raise that
  // outlives the controller does nothing.
  const Engine::Ref<CameraController> self(*this);
  channel->Subscribe([self](const Engine::Rx::Unit&) {
    if (CameraController* controller = self.Get()) controller->OnCardSuccess();
  }).AddTo(GetSceneObject());
}

void CameraController::OnCardSuccess() {
  if (Engine::Animator* rig = animator.Get()) rig->SetTrigger("Success");
  isCardSuccess = true;
  TraceShot("success", cachedTarget.Get());
  // Every success runs its own scheduled call, which goes with this controller and allocates
  // nothing; a later one does not cancel an earlier one.
  Engine::Rx::Scheduler::Current().Schedule(SuccessShotSeconds, *this, &CameraController::SuccessShotDue, 0);
}

// With raises at 0 and 0.3 seconds the calls fall due at 0.5 and 0.8, so the first of them also
// ends the shot the second raise began.
void CameraController::SuccessShotDue(Engine::Object& owner, std::uint32_t) {
  CameraController& controller = static_cast<CameraController&>(owner);
  // An empty manager counts like an ended game: the shot stays, isCardSuccess remains true and
  // later targets are only remembered.
  const BraskGame::GameManager* manager = controller.gameManager.Get();
  if (manager && !manager->IsGameEnded()) controller.ResetAfterSuccess();
}

void CameraController::ResetAfterSuccess() {
  isCardSuccess = false;
  if (Engine::Animator* rig = animator.Get()) rig->Play("Idle");
  TraceShot("normal", cachedTarget.Get());
  if (Engine::VirtualCamera* camera = zoomCam.Get()) camera->SetFollow(cachedTarget);
  if (TimeManager* time = TimeManager::Instance.Get()) time->UnDoSlowMotion();
}

void CameraController::SetCameraFollowTarget(Engine::Ref<Engine::Transform> target) {
  // Stored ahead of the flag test, so a target that arrives during the success shot is there for
  // ResetAfterSuccess to pick up.
  cachedTarget = target;
  if (isCardSuccess) return;
  if (Engine::VirtualCamera* camera = zoomCam.Get()) camera->SetFollow(target);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CameraController>("CameraController")
      .Summary(
          "The camera rig: zoomCam follows the newest card handed to SetCameraFollowTarget; each raise of "
          "onCardSuccess sets the animator trigger \"Success\", and 0.5 seconds of game time later, unless the "
          "game has ended, plays \"Idle\", follows the newest card again and ends the slow motion.")
      .Field("animator", &CameraController::animator)
      .Required()
      .Field("onCardSuccess", &CameraController::onCardSuccess)
      .Required()
      .Field("zoomCam", &CameraController::zoomCam)
      .Required()
      .Field("gameManager", &CameraController::gameManager)
      .Required()
      .Operation("SetCameraFollowTarget", &CameraController::SetCameraFollowTarget);
});

}  // namespace
