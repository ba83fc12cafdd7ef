/*
 * Works out world poses on demand from the local pose and the chain of parents; no world value is
 * stored. Reading climbs to the root through the scene objects, so its cost grows with depth, and
 * writing a world value converts it into the parent's space and stores only the local result. A
 * change stamps just the transform it touches, which is why questions about world changes must
 * look at the ancestors too.
 */
#include "platform/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/scene_object.h"

namespace Engine {
namespace {
// The first stamp handed out is 1, so every transform counts as changed since 0.
Transform::ChangeStamp g_latestStamp = 0;
}  // namespace

Transform::ChangeStamp Transform::NextStamp() { return ++g_latestStamp; }

Transform::ChangeStamp Transform::LatestStamp() { return g_latestStamp; }

bool Transform::ChangedSince(ChangeStamp stamp) const {
  // Descendants are not stamped when a parent moves. With stamps 3 on the child and 8 on its
  // parent, the child has changed since 5 only through this walk.
  for (const Transform* transform = this; transform; transform = transform->Parent()) {
    if (transform->_changed > stamp) return true;
  }
  return false;
}

Transform* Transform::Parent() const {
  SceneObject* parent = GetSceneObject().Parent();
  return parent ? &parent->GetTransform() : nullptr;
}

Vector3 Transform::Position() const {
  const Transform* parent = Parent();
  return parent ? parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& position) {
  const Transform* parent = Parent();
  _localPosition = parent ? parent->InverseTransformPoint(position) : position;
  MarkChanged();
}

Quaternion Transform::Rotation() const {
  const Transform* parent = Parent();
  // Normalized at each level so that rounding does not build up down a deep chain.
  return parent ? glm::normalize(parent->Rotation() * _localRotation) : _localRotation;
}

void Transform::SetRotation(const Quaternion& rotation) {
  const Transform* parent = Parent();
  // Solves parent * local = world for the local rotation, so the inverse must stand on the left.
  _localRotation = glm::normalize(parent ? glm::inverse(parent->Rotation()) * rotation : rotation);
  MarkChanged();
}

Vector3 Transform::LossyScale() const {
  const Transform* parent = Parent();
  return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
  // Either order gives the same result, as each conversion depends on the parent alone.
  SetPosition(position);
  SetRotation(rotation);
}

Matrix4 Transform::LocalMatrix() const {
  // Applied to a point, scale comes first, then rotation, then translation: with scale 2 and
  // position x = 5, local x = 1 lands at 7.
  Matrix4 m = glm::translate(Matrix4(1.0f), _localPosition);
  m *= glm::mat4_cast(_localRotation);
  return glm::scale(m, _localScale);
}

Matrix4 Transform::LocalToWorldMatrix() const {
  const Transform* parent = Parent();
  return parent ? parent->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

Matrix4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vector3 Transform::TransformPoint(const Vector3& localPoint) const {
  return Vector3(LocalToWorldMatrix() * Vector4(localPoint, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& worldPoint) const {
  // Undoes translation, rotation and scale together, so no scale on the chain may be zero: the
  // matrix would have no inverse.
  return Vector3(WorldToLocalMatrix() * Vector4(worldPoint, 1.0f));
}

Vector3 Transform::InverseTransformDirection(const Vector3& worldDirection) const {
  // Uses the rotation alone, so position and scale have no effect and the length is kept.
  return glm::inverse(Rotation()) * worldDirection;
}

void Transform::LookAt(const Vector3& worldPoint, const Vector3& up) {
  SetRotation(LookRotation(worldPoint - Position(), up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  GetSceneObject().SetParent(parent ? &parent->GetSceneObject() : nullptr, worldPositionStays);
}

std::size_t Transform::ChildCount() const { return GetSceneObject().ChildCount(); }

Transform& Transform::GetChild(std::size_t index) const { return GetSceneObject().Child(index).GetTransform(); }

// Goes down one level for each name: "Arm/Hand" looks for Arm among the direct children, then for
// Hand among Arm's. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
  const SceneObject* current = &GetSceneObject();
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& child : current->Children()) {
      if (child->Name() == name) {
        next = child.get();
        // Among siblings of the same name the first in child order wins, with no return to the
        // others if the rest of the path fails below it.
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<Transform*>(&current->GetTransform());
}

Transform& Transform::Root() {
  SceneObject* object = &GetSceneObject();
  while (object->Parent()) object = object->Parent();
  return object->GetTransform();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  // A transform counts as a child of itself.
  return &ancestor == this || GetSceneObject().IsDescendantOf(ancestor.GetSceneObject());
}

void Transform::CopyLocalPoseFrom(const Transform& other) {
  _localPosition = other._localPosition;
  _localRotation = other._localRotation;
  _localScale = other._localScale;
  MarkChanged();
}

}  // namespace Engine
