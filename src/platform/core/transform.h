#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// Position, rotation and scale of a scene object, relative to its parent. Every scene object
// has exactly one, created and destroyed with it. The hierarchy itself (parent and ordered
// children) belongs to the scene object; the accessors here follow it.
//
// Change stamps let a module that mirrors transforms (physics) find what moved since it last
// looked: every change of a local pose or of a parent takes a new stamp from one counter shared
// by all transforms (a new transform takes one too). Remember LatestStamp() when you look; later
// ChangedSince(it) says whether the world pose may have moved. Main thread only.
class Transform final : public Component {
public:
  using ChangeStamp = std::uint64_t;

  Transform() : _changed(NextStamp()) {}

  const Vector3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vector3& position) {
    _localPosition = position;
    MarkChanged();
  }
  const Quaternion& LocalRotation() const { return _localRotation; }
  void SetLocalRotation(const Quaternion& rotation) {
    _localRotation = glm::normalize(rotation);
    MarkChanged();
  }
  const Vector3& LocalScale() const { return _localScale; }
  void SetLocalScale(const Vector3& scale) {
    _localScale = scale;
    MarkChanged();
  }
  Vector3 LocalEulerAngles() const { return ToEuler(_localRotation); }
  void SetLocalEulerAngles(const Vector3& degrees) {
    _localRotation = FromEuler(degrees);
    MarkChanged();
  }

  Vector3 Position() const;
  void SetPosition(const Vector3& position);
  Quaternion Rotation() const;
  void SetRotation(const Quaternion& rotation);
  Vector3 EulerAngles() const { return ToEuler(Rotation()); }
  void SetEulerAngles(const Vector3& degrees) { SetRotation(FromEuler(degrees)); }
  // World scale, exact only without rotated, non-uniformly scaled ancestors.
  Vector3 LossyScale() const;
  void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);

  Vector3 Forward() const { return Rotation() * Axis::Forward; }
  Vector3 Right() const { return Rotation() * Axis::Right; }
  Vector3 Up() const { return Rotation() * Axis::Up; }

  Matrix4 LocalMatrix() const;
  Matrix4 LocalToWorldMatrix() const;
  Matrix4 WorldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& localPoint) const;
  Vector3 InverseTransformPoint(const Vector3& worldPoint) const;
  Vector3 TransformDirection(const Vector3& localDirection) const { return Rotation() * localDirection; }
  Vector3 InverseTransformDirection(const Vector3& worldDirection) const;

  // Moves by a world-space offset.
  void Translate(const Vector3& offset) { SetPosition(Position() + offset); }
  // Turns by Euler angles about the object's own axes.
  void Rotate(const Vector3& degrees) { SetLocalRotation(_localRotation * FromEuler(degrees)); }
  // Turns so that forward points at the point.
  void LookAt(const Vector3& worldPoint, const Vector3& up = Axis::Up);

  Transform* Parent() const;
  // Moves the object under another parent (or to its scene's roots with none). With
  // worldPositionStays the world pose is kept, otherwise the local one.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t ChildCount() const;
  Transform& GetChild(std::size_t index) const;
  // A descendant by a path of names separated by '/', or none.
  Transform* Find(std::string_view path) const;
  Transform& Root();
  bool IsChildOf(const Transform& ancestor) const;

  // Copies the local pose; the hierarchy is not copied.
  void CopyLocalPoseFrom(const Transform& other);

  // The last stamp handed out to any transform.
  static ChangeStamp LatestStamp();
  // Whether this transform's own local pose or its parent changed after the stamp.
  bool LocalChangedSince(ChangeStamp stamp) const { return _changed > stamp; }
  // Whether its world pose may have changed after the stamp: it or one of its ancestors changed.
  bool ChangedSince(ChangeStamp stamp) const;

private:
  // The scene object marks a change of parent.
  friend class SceneObject;

  static ChangeStamp NextStamp();
  void MarkChanged() { _changed = NextStamp(); }

  ChangeStamp _changed;
  Vector3 _localPosition{0.0f};
  Quaternion _localRotation = IdentityRotation();
  Vector3 _localScale{1.0f};
};

}  // namespace Engine
