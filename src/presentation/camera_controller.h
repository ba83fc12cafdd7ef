#pragma once

#include <cstdint>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/media/virtual_camera.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"

// Keeps the rig's follow camera on the player's newest card, and on every card-success raise plays
// the success shot: half a second of game time later, unless the game has ended by then, it goes
// back to the normal shot, follows the newest card again and ends the slow motion.
class CameraController final : public Engine::Component {
public:
  // Game seconds the success shot holds before the reset.
  static constexpr double SuccessShotSeconds = 0.5;

  // The most recently enabled controller; never cleared, empty once it is destroyed.
  static inline Engine::Ref<CameraController> Instance;

  // Offers the trigger "Success" (the success shot) and the state "Idle" (the normal shot).
  Engine::Ref<Engine::Animator> animator;
  Engine::Ref<Corvane::GameEventBase<>> onCardSuccess;
  Engine::Ref<Engine::VirtualCamera> zoomCam;
  Engine::Ref<BraskGame::GameManager> gameManager;

  // Publishes the controller and subscribes to onCardSuccess for the life of its object (a disable
  // keeps the subscription; enabling again adds one more).
  void OnEnable() override;

  // Remembers `target` as the newest; follows it at once unless the success shot runs.
  void SetCameraFollowTarget(Engine::Ref<Engine::Transform> target);

  bool IsCardSuccess() const { return isCardSuccess; }
  Engine::Transform* CachedTarget() const { return cachedTarget.Get(); }

private:
  void OnCardSuccess();
  // The success shot's end, unless the game has ended by then.
  static void SuccessShotDue(Engine::Object& owner, std::uint32_t);
  void ResetAfterSuccess();

  bool isCardSuccess = false;
  Engine::Ref<Engine::Transform> cachedTarget;
};
