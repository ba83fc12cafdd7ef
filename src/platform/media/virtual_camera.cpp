#include "platform/media/virtual_camera.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/assets/type_builder.h"
#include "platform/core/live_components.h"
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

VirtualCamera::~VirtualCamera() { LiveComponents<VirtualCamera>::Remove(*this); }

void VirtualCamera::OnEnable() {
  _enableOrder = ++g_enableCounter;
  LiveComponents<VirtualCamera>::Add(*this);
}

void VirtualCamera::OnDisable() { LiveComponents<VirtualCamera>::Remove(*this); }

VirtualCamera* VirtualCamera::Active() {
  if (!Runtime::Exists()) return nullptr;
  VirtualCamera* best = nullptr;
  LiveComponents<VirtualCamera>::Each([&best](VirtualCamera& camera) {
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
  // Every frame: the live virtual cameras and cameras are listed as they go live, so the step
  // costs the same however many objects the scenes hold, and allocates nothing.
  LiveComponents<VirtualCamera>::Each([deltaTime](VirtualCamera& camera) { camera.MoveTowardsTarget(deltaTime); });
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
