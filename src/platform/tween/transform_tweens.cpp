/*
 * Fills tween slots for a transform's built-in properties and returns handles to them. Each
 * factory goes through Create, which takes a slot from the current manager and records the
 * property and the given value. Nothing is read from the transform here; the manager does that in
 * the tween's first step.
 */
#include "platform/tween/transform_tweens.h"

#include "platform/core/transform.h"
#include "platform/tween/tween_manager.h"

namespace Engine {
namespace {

TweenSlot& Create(Transform& transform, TweenProperty property, const Vector3& given, float duration) {
  TweenSlot& slot = TweenManager::Current().Create(Ref<Object>(transform), duration);
  slot.property = property;
  slot.transform = &transform;
  slot.given = given;
  return slot;
}

Tween MoveOnAxis(Transform& transform, int axis, float end, float duration) {
  // The value sits in x whichever axis moves, because the manager interpolates start.x to end.x:
  // MoveY to 5 stores (5, 0, 0) with axis 1.
  TweenSlot& slot = Create(transform, TweenProperty::WorldAxis, Vector3(end, 0.0f, 0.0f), duration);
  slot.axis = axis;
  return TweenManager::Current().HandleOf(slot);
}

}  // namespace

Tween MoveX(Transform& transform, float end, float duration) { return MoveOnAxis(transform, 0, end, duration); }
Tween MoveY(Transform& transform, float end, float duration) { return MoveOnAxis(transform, 1, end, duration); }
Tween MoveZ(Transform& transform, float end, float duration) { return MoveOnAxis(transform, 2, end, duration); }

Tween LocalRotate(Transform& transform, const Vector3& eulerDegrees, float duration, RotateMode mode) {
  const TweenProperty property =
      mode == RotateMode::Shortest ? TweenProperty::LocalRotation : TweenProperty::LocalEulerAngles;
  return TweenManager::Current().HandleOf(Create(transform, property, eulerDegrees, duration));
}

Tween ScaleTo(Transform& transform, const Vector3& end, float duration) {
  return TweenManager::Current().HandleOf(Create(transform, TweenProperty::LocalScale, end, duration));
}

Tween ScaleTo(Transform& transform, float end, float duration) { return ScaleTo(transform, Vector3(end), duration); }

}  // namespace Engine
