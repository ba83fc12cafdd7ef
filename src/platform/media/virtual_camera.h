#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace Engine {

class Camera;
class Transform;

// A camera position that game code steers by giving it a target to follow; the main camera takes
// the pose of the active virtual camera.
//
// In the late-update phase of every frame, once for all of them: each live virtual camera with
// a follow target moves towards the target's position plus `offset` (world space), closing the
// gap with `damping` seconds of game time as its time constant (0 snaps); then the main camera
// takes the position and rotation of the active one, the live virtual camera with the highest
// priority (on a tie, the one enabled last). A virtual camera's rotation is its own, as authored.
class VirtualCamera final : public Component {
public:
  // Authored.
  Ref<Transform> follow;
  Vector3 offset{0.0f, 0.0f, -10.0f};
  float damping = 0.0f;
  int priority = 10;

  // Takes a transform or a pointer to one (none stops following).
  void SetFollow(Ref<Transform> target) { follow = target; }
  Transform* Follow() const { return follow.Get(); }
  void SetPriority(int value) { priority = value; }

  // The live virtual camera that drives the main camera now, or none.
  static VirtualCamera* Active();

  ~VirtualCamera() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

  // Moves every virtual camera by `deltaTime` and puts the main camera on the active one. The
  // late-update phase runs it once per frame; public for tests and tools.
  static void StepRig(float deltaTime);

private:
  void MoveTowardsTarget(float deltaTime);

  std::uint64_t _enableOrder = 0;
};

}  // namespace Engine
