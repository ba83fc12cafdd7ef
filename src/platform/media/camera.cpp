/*
 * Finds the main camera and converts between world space, screen pixels and clip space. Cameras
 * enter a shared live list when enabled and leave it when disabled or destroyed, and Main searches
 * that list. The point and ray conversions share one model: the half extent of the view at depth
 * 1, scaled by depth, links camera-space offsets to a -1..1 screen range. The aspect falls back to
 * the screen's, so results can change when the screen does.
 */
#include "platform/media/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/assets/type_builder.h"
#include "platform/core/live_components.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/ui/screen.h"

namespace Engine {

// Tries tagged cameras first, then any live one; the result is null when no camera is live, so
// callers must check it.
Camera* Camera::Main() {
  // Asked every frame (the camera rig, taps, rendering): the live cameras are listed as they go
  // live, so this reads a few entries however many objects the scenes hold.
  if (Camera* tagged = LiveComponents<Camera>::FirstInLookupOrder(
          [](const Camera& camera) { return camera.GetSceneObject().CompareTag(MainCameraTag); })) {
    return tagged;
  }
  return LiveComponents<Camera>::FirstInLookupOrder([](const Camera&) { return true; });
}

// Removing here as well keeps the list from holding a pointer to a destroyed camera.
Camera::~Camera() { LiveComponents<Camera>::Remove(*this); }
void Camera::OnEnable() { LiveComponents<Camera>::Add(*this); }
void Camera::OnDisable() { LiveComponents<Camera>::Remove(*this); }

float Camera::Aspect() const { return aspect > 0.0f ? aspect : Screen::Aspect(); }

Vector3 Camera::Forward() const { return GetTransform().Forward(); }
Vector3 Camera::Right() const { return GetTransform().Right(); }
Vector3 Camera::Up() const { return GetTransform().Up(); }

// For a 60 degree field of view the half height is tan(30°), about 0.577; with an aspect of 2 the
// half width is about 1.155.
Vector2 Camera::HalfExtentAtUnitDepth() const {
  const float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
  return {halfHeight * Aspect(), halfHeight};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  const Transform& transform = GetTransform();
  // Undoes position and rotation only, so the object's scale does not affect the pixel.
  const Vector3 local = glm::inverse(transform.Rotation()) * (world - transform.Position());
  const Vector2 half = HalfExtentAtUnitDepth();
  const Vector2 screen = Screen::Size();
  // On the camera's plane a point has no pixel; put it at the centre rather than divide by 0.
  const float depth = local.z;
  // With a half extent of 1, a point 1 to the right at depth 2 gives 0.5, which is pixel 600 on a
  // screen 800 wide. A negative depth flips both signs, hence the mirroring behind the camera.
  const Vector2 ndc = depth == 0.0f ? Vector2(0.0f) : Vector2(local.x / (depth * half.x), local.y / (depth * half.y));
  return {(ndc.x + 1.0f) * 0.5f * screen.x, (ndc.y + 1.0f) * 0.5f * screen.y, depth};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screenPoint) const {
  const Vector2 half = HalfExtentAtUnitDepth();
  const Vector2 screen = Screen::Size();
  // The reverse of the mapping in WorldToScreenPoint: pixel 600 of 800 gives 0.5 again. The screen
  // size must not be zero.
  const Vector2 ndc(screenPoint.x / screen.x * 2.0f - 1.0f, screenPoint.y / screen.y * 2.0f - 1.0f);
  // The z given is depth along the forward axis, not distance from the camera, so points of equal
  // z lie on a plane facing it.
  const Vector3 local(ndc.x * half.x * screenPoint.z, ndc.y * half.y * screenPoint.z, screenPoint.z);
  const Transform& transform = GetTransform();
  return transform.Position() + transform.Rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector2 screenPoint) const {
  const Vector2 half = HalfExtentAtUnitDepth();
  const Vector2 screen = Screen::Size();
  const Vector2 ndc(screenPoint.x / screen.x * 2.0f - 1.0f, screenPoint.y / screen.y * 2.0f - 1.0f);
  // With z at 1, multiplying by the near distance lands exactly on the near plane.
  const Vector3 local(ndc.x * half.x, ndc.y * half.y, 1.0f);
  const Transform& transform = GetTransform();
  const Quaternion rotation = transform.Rotation();
  Ray ray;
  // The ray starts on the near plane, so distances along it are counted from there and not from
  // the camera's position.
  ray.origin = transform.Position() + rotation * (local * nearClipPlane);
  ray.direction = glm::normalize(rotation * local);
  return ray;
}

Matrix4 Camera::WorldToCameraMatrix() const { return GetTransform().WorldToLocalMatrix(); }

Matrix4 Camera::ProjectionMatrix() const {
  // Uses the same field of view and aspect as HalfExtentAtUnitDepth, so what is drawn lines up
  // with the pixel conversions; change both together.
  return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

namespace {
const TypeRegistration registration([] {
  RegisterComponent<Camera>("Camera")
      .Summary(
          "A perspective camera looking along its object's +z; the main one is tagged MainCamera, or the "
          "first live one. aspect 0 follows the screen's.")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("aspect", &Camera::aspect)
      .Operation("SetAspect", &Camera::SetAspect)
      .Operation("ResetAspect", &Camera::ResetAspect)
      .Operation("SetFieldOfView", &Camera::SetFieldOfView)
      .Validate([](const Camera& camera, ValidationContext& context) {
        // At 0 the half extent vanishes and WorldToScreenPoint would divide by it; towards 180 its
        // tangent grows without bound. The negated test also catches NaN.
        if (!(camera.fieldOfView > 0.0f && camera.fieldOfView < 180.0f)) {
          context.ErrorAt("/fieldOfView", "expected a field of view between 0 and 180 degrees");
        }
        // Equal planes would make the projection divide by zero. The error is placed on
        // nearClipPlane even when the far plane is the wrong one.
        if (!(camera.nearClipPlane > 0.0f && camera.farClipPlane > camera.nearClipPlane)) {
          context.ErrorAt("/nearClipPlane", "expected 0 < nearClipPlane < farClipPlane");
        }
      });
});
}  // namespace

}  // namespace Engine
