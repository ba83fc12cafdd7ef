/*
 * Moves one follow camera between a rest shot and a success shot. SetCameraFollowTarget feeds it
 * the newest card; a raise of onCardSuccess runs OnCardSuccess, which fixes the card of the shot
 * and schedules two calls, the cut and then the reset. A raise at game second 10 cuts at 10.1 and
 * resets at 10.5. While isCardSuccess is set, new cards are only stored. The rest shot has to be
 * remembered before the cut overwrites the camera's offset, damping and field of view.
 */
#include "presentation/camera_controller.h"

#include "platform/assets/type_builder.h"
#include "platform/media/camera.h"
#include "platform/rx/rx.h"
#include "platform/rx/scheduler.h"
#include "platform/trace/trace.h"
#include "presentation/time_manager.h"

namespace {

// One line per shot the rig is sent to, with the object the follow camera holds (or will hold).
void TraceShot(const char* shot, const Engine::Transform* follow) {
  // Leaves before the field list and the object's name string are built, so a run without tracing
  // pays only for this check.
  if (!Engine::Trace::On()) return;
  Engine::Trace::Write("camera.shot",
                       {{"shot", shot}, {"follow", follow ? follow->GetSceneObject().Name() : std::string()}});
}

}  // namespace

void CameraController::OnEnable() {
  Instance = this;
  RememberRestShot();
  Corvane::GameEventBase<>* channel = onCardSuccess.Get();
  if (!channel) return;
  // The handler holds a Ref instead of `this`: a raise after the controller is destroyed finds it
  // empty and does nothing.
  const Engine::Ref<CameraController> self(*this);
  channel->Subscribe([self](const Engine::Rx::Unit&) {
    if (CameraController* controller = self.Get()) controller->OnCardSuccess();
  }).AddTo(GetSceneObject());
}

void CameraController::RememberRestShot() {
  // The two halves latch separately: the field of view is tried again on each call until a main
  // camera exists, while offset, damping and rotation are taken once, as soon as zoomCam is there.
  // restShotKnown keeps a call after the cut from taking the success offset and damping for the
  // rest ones.
  if (restFieldOfView < 0.0f) {
    if (const Engine::Camera* main = Engine::Camera::Main()) restFieldOfView = main->fieldOfView;
  }
  if (restShotKnown) return;
  const Engine::VirtualCamera* camera = zoomCam.Get();
  if (!camera) return;
  restShotKnown = true;
  restOffset = camera->offset;
  restDamping = camera->damping;
  restRotation = camera->GetTransform().Rotation();
}

bool CameraController::RestPose(const Engine::Transform& holder, Engine::Vector3& position,
                                Engine::Quaternion& rotation) {
  RememberRestShot();
  if (!restShotKnown) return false;
  // The offset is added along the world axes, not turned with the holder: a holder at (2, 1, 5)
  // and a rest offset of (0, 1, -3) give (2, 2, 2).
  position = holder.Position() + restOffset;
  rotation = restRotation;
  return true;
}

void CameraController::OnCardSuccess() {
  // The rig's success clip holds the rest view's rotation for the first SuccessCutSeconds.
  if (Engine::Animator* rig = animator.Get()) rig->SetTrigger("Success");
  RememberRestShot();
  isCardSuccess = true;
  // Pinned now, because cachedTarget moves on if another card is handed over before the cut.
  successCard = cachedTarget;
  TraceShot("success", successCard.Get());
  // Every success runs its own scheduled calls, which go with this controller and allocate
  // nothing; a later one does not cancel an earlier one.
  Engine::Rx::Scheduler::Current().Schedule(SuccessCutSeconds, *this, &CameraController::SuccessCutDue, 0);
  Engine::Rx::Scheduler::Current().Schedule(SuccessShotSeconds, *this, &CameraController::SuccessShotDue, 0);
}

void CameraController::SuccessCutDue(Engine::Object& owner, std::uint32_t) {
  CameraController& controller = static_cast<CameraController&>(owner);
  // An earlier success may have reset the rig meanwhile: with raises at 0 and 0.45, the first
  // one's reset at 0.5 clears the flag and the second one's cut at 0.55 is skipped.
  if (controller.isCardSuccess) controller.CutToCard();
}

void CameraController::CutToCard() {
  if (Engine::VirtualCamera* camera = zoomCam.Get()) {
    camera->offset = successOffset;
    camera->damping = successDamping;
    camera->SetFollow(successCard);
  }
  if (Engine::Camera* main = Engine::Camera::Main(); main && successFieldOfView > 0.0f) {
    main->SetFieldOfView(successFieldOfView);
  }
}

void CameraController::SuccessShotDue(Engine::Object& owner, std::uint32_t) {
  CameraController& controller = static_cast<CameraController&>(owner);
  const BraskGame::GameManager* manager = controller.gameManager.Get();
  // With no manager, or once the game has ended, the shot stays: isCardSuccess remains true and
  // later cards no longer bring the camera to rest.
  if (manager && !manager->IsGameEnded()) controller.ResetAfterSuccess();
}

void CameraController::ResetAfterSuccess() {
  isCardSuccess = false;
  if (Engine::Animator* rig = animator.Get()) rig->Play("Idle");
  TraceShot("normal", restTarget.Get());
  if (restShotKnown) {
    if (Engine::VirtualCamera* camera = zoomCam.Get()) {
      camera->offset = restOffset;
      camera->damping = restDamping;
    }
    Engine::Camera* main = Engine::Camera::Main();
    if (main && restFieldOfView > 0.0f) main->SetFieldOfView(restFieldOfView);
  }
  Rest();
  if (TimeManager* time = TimeManager::Instance.Get()) time->UnDoSlowMotion();
}

void CameraController::Rest() {
  if (Engine::VirtualCamera* camera = zoomCam.Get()) camera->SetFollow(restTarget);
}

void CameraController::SetCameraFollowTarget(Engine::Ref<Engine::Transform> target) {
  cachedTarget = target;
  const Engine::Transform* card = target.Get();
  Engine::Transform* holder = card ? card->Parent() : nullptr;
  restTarget = holder ? Engine::Ref<Engine::Transform>(*holder) : target;
  // Both targets are stored before this return, so the reset rests behind a card handed over
  // during the shot.
  if (isCardSuccess) return;
  Rest();
}

namespace {

const Engine::TypeRegistration registration([] {
  // The 0.5 seconds in the summary is typed by hand; it has to follow SuccessShotSeconds when that
  // changes.
  Engine::RegisterComponent<CameraController>("CameraController")
      .Summary(
          "The camera rig: zoomCam rests on what holds the newest card handed to SetCameraFollowTarget (its "
          "parent, else the card); each raise of onCardSuccess sets the animator trigger \"Success\" and has "
          "zoomCam follow that card at successOffset and successDamping, the main camera's view at successFieldOfView (0: as it is); "
          "0.5 seconds of game time later, unless the game has ended, plays \"Idle\", rests behind the newest "
          "card again and ends the slow motion.")
      .Field("animator", &CameraController::animator)
      .Required()
      .Field("onCardSuccess", &CameraController::onCardSuccess)
      .Required()
      .Field("zoomCam", &CameraController::zoomCam)
      .Required()
      .Field("gameManager", &CameraController::gameManager)
      .Required()
      .Field("successOffset", &CameraController::successOffset)
      .Field("successDamping", &CameraController::successDamping)
      .Field("successFieldOfView", &CameraController::successFieldOfView)
      .Operation("SetCameraFollowTarget", &CameraController::SetCameraFollowTarget);
});

}  // namespace
