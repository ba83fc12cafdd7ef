#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// A half-line in world space; the direction is of unit length.
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A perspective camera that looks along its object's forward axis (+z) with +y up, drawing onto
// the whole screen. World space is left-handed (x right, y up, z forward); screen points are in
// pixels with the origin bottom-left and y up, and carry as z their depth along the camera's
// forward axis in world units.
//
// The main camera is the first live camera (enabled on an active object) tagged "MainCamera" in
// the engine's lookup order, or the first live camera when none is tagged.
class Camera final : public Component {
public:
  static constexpr const char* MainCameraTag = "MainCamera";

  // Authored.
  float fieldOfView = 60.0f;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  // Width over height; 0 or less follows the screen's.
  float aspect = 0.0f;

  static Camera* Main();

  ~Camera() override;
  void OnEnable() override;
  void OnDisable() override;

  float Aspect() const;
  void SetAspect(float value) { aspect = value; }
  // Follows the screen's aspect again.
  void ResetAspect() { aspect = 0.0f; }
  void SetFieldOfView(float degrees) { fieldOfView = degrees; }

  Vector3 Forward() const;
  Vector3 Right() const;
  Vector3 Up() const;

  // The pixel a world point lands on, with its depth in front of the camera as z. A point
  // behind the camera has a negative depth, and its x and y are mirrored: check z first.
  Vector3 WorldToScreenPoint(const Vector3& world) const;
  // The world point at screen pixel (x, y) and depth z in front of the camera.
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  // The ray from the near plane through a screen pixel, away from the camera.
  Ray ScreenPointToRay(Vector2 screen) const;

  // World to camera space (left-handed, looking along +z) and camera space to clip space, for the
  // renderer: depth maps to -1 at the near plane and 1 at the far plane.
  Matrix4 WorldToCameraMatrix() const;
  Matrix4 ProjectionMatrix() const;

private:
  // Half the visible width and height at depth 1.
  Vector2 HalfExtentAtUnitDepth() const;
};

}  // namespace Engine
