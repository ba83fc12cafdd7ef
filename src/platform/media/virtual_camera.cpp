#include "platform/media/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"

namespace Engine {
namespace {

std::uint64_t g_enableCounter = 0;
// The last frame whose rig step has run, kept by the current runtime as a module, so the first
// virtual camera's LateUpdate of a frame runs the step and a later runtime starts afresh.
struct RigStepGuard final : RuntimeModule {
  std::int64_t steppedFrame = -1;
  FrameHookSet Hooks() const override { return {}; }
  void RunHook(FrameHook) override {}
};

std::int64_t& SteppedFrame() { return Runtime::Current().Module<RigStepGuard>().steppedFrame; }

}  // namespace

void VirtualCamera::OnEnable() { _enableOrder = ++g_enableCounter; }

VirtualCamera* VirtualCamera::Active() {
  if (!Runtime::Exists()) return nullptr;
  VirtualCamera* best = nullptr;
  ForEachObjectOfType<VirtualCamera>([&best](VirtualCamera& camera) {
    if (!camera.IsActiveAndEnabled()) return;
    if (!best || camera.priority > best->priority ||
        (camera.priority == best->priority && camera._enableOrder > best->_enableOrder)) {
      best = &camera;
    }
  });
  return best;
}

void VirtualCamera::LateUpdate() {
  std::int64_t& stepped = SteppedFrame();
  const std::int64_t frame = Time::FrameCount();
  if (stepped == frame) return;
  stepped = frame;
  StepRig(Time::DeltaTime());
}

void VirtualCamera::MoveTowardsTarget(float deltaTime) {
  const Transform* target = follow.Get();
  if (!target) return;
  Transform& own = GetTransform();
  const Vector3 wanted = target->Position() + offset;
  if (damping <= 0.0f) {
    own.SetPosition(wanted);
    return;
  }
  // An exponential approach: the same path whatever the frame rate.
  const float keep = std::exp(-std::max(deltaTime, 0.0f) / damping);
  own.SetPosition(wanted + (own.Position() - wanted) * keep);
}

void VirtualCamera::StepRig(float deltaTime) {
  // Every frame: the lookups walk the scenes without gathering, so a steady frame allocates nothing.
  ForEachObjectOfType<VirtualCamera>([deltaTime](VirtualCamera& camera) {
    if (camera.IsActiveAndEnabled()) camera.MoveTowardsTarget(deltaTime);
  });
  VirtualCamera* active = Active();
  Camera* main = Camera::Main();
  if (!active || !main) return;
  const Transform& pose = active->GetTransform();
  main->GetTransform().SetPositionAndRotation(pose.Position(), pose.Rotation());
}

namespace {
const TypeRegistration registration([] {
  RegisterComponent<VirtualCamera>("VirtualCamera")
      .Summary(
          "A camera position that follows a target at an offset, with damping in seconds; the main camera "
          "takes the pose of the live one with the highest priority (the latest enabled on a tie).")
      .Field("follow", &VirtualCamera::follow)
      .Field("offset", &VirtualCamera::offset)
      .Field("damping", &VirtualCamera::damping)
      .Field("priority", &VirtualCamera::priority)
      .Operation("SetFollow", &VirtualCamera::SetFollow)
      .Operation("SetPriority", &VirtualCamera::SetPriority);
});
}  // namespace

}  // namespace Engine
