#pragma once

#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/media/virtual_camera.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"

// Keeps the rig's follow camera at rest behind the player's newest card: on what holds the card (the
// hand), so a thrown card flies off on its own instead of dragging the camera into the targets. On
// every card-success raise it plays the success shot (the rig's "Success" state): a tenth of a
// game second later, the card well ahead of the player by then, the follow camera takes the card, at successOffset and with the main camera's view narrowed
// to successFieldOfView; half a
// second of game time later, unless the game has ended by then, it goes back to the normal shot,
// rests behind the newest card again and ends the slow motion.
class CameraController final : public Engine::Component {
public:
  // Game seconds the success shot holds before the reset.
  static constexpr double SuccessShotSeconds = 0.5;
  // Game seconds the rest view keeps after the raise before the rig cuts to the deciding card:
  // by then the card is well ahead of the player, who is behind the lens when it cuts.
  static constexpr double SuccessCutSeconds = 0.1;

  // The most recently enabled controller; never cleared, empty once it is destroyed.
  static inline Engine::Ref<CameraController> Instance;

  // Offers the trigger "Success" (the success shot) and the state "Idle" (the normal shot).
  Engine::Ref<Engine::Animator> animator;
  Engine::Ref<Corvane::GameEventBase<>> onCardSuccess;
  Engine::Ref<Engine::VirtualCamera> zoomCam;
  Engine::Ref<BraskGame::GameManager> gameManager;
  // The success shot's follow offset, damping (seconds; 0 keeps up with the card exactly) and
  // vertical field of view (0 keeps the camera's own).
  Engine::Vector3 successOffset{0.0f, 1.0f, -3.0f};
  float successDamping = 0.0f;
  float successFieldOfView = 0.0f;

  // Publishes the controller and subscribes to onCardSuccess for the life of its object (a disable
  // keeps the subscription; enabling again adds one more).
  void OnEnable() override;

  // Remembers `target` as the newest; unless the success shot runs, the follow camera rests at
  // once on what holds it (its parent), or on the target itself when nothing does.
  void SetCameraFollowTarget(Engine::Ref<Engine::Transform> target);

  // Where the follow camera settles in the normal shot behind a card held by `holder`: the view the
  // player aims in. False without a follow camera.
  bool RestPose(const Engine::Transform& holder, Engine::Vector3& position, Engine::Quaternion& rotation);

  bool IsCardSuccess() const { return isCardSuccess; }
  Engine::Transform* CachedTarget() const { return cachedTarget.Get(); }

private:
  void OnCardSuccess();
  // The success shot's end, unless the game has ended by then.
  static void SuccessShotDue(Engine::Object& owner, std::uint32_t);
  // The cut to the deciding card.
  static void SuccessCutDue(Engine::Object& owner, std::uint32_t);
  void CutToCard();
  void ResetAfterSuccess();
  // The normal shot's follow offset, rotation and field of view, as authored; taken before the
  // first success shot changes them.
  void RememberRestShot();
  void Rest();

  bool isCardSuccess = false;
  bool restShotKnown = false;
  Engine::Vector3 restOffset{0.0f};
  float restDamping = 0.0f;
  Engine::Quaternion restRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Below 0 until a main camera was there to read it from.
  float restFieldOfView = -1.0f;
  Engine::Ref<Engine::Transform> cachedTarget;
  Engine::Ref<Engine::Transform> restTarget;
  // The card of the success shot: the newest when the success was raised.
  Engine::Ref<Engine::Transform> successCard;
};
