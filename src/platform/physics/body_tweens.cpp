/*
 * Builds tweens that drive one coordinate of a rigid body through MovePosition; the three public
 * functions differ only in the axis index they pass to the shared helper.
 */
#include "platform/physics/body_tweens.h"

#include "platform/physics/rigidbody.h"

namespace Engine {
namespace {

Tween MoveBodyOnAxis(Rigidbody& body, int axis, float end, float duration) {
  Rigidbody* target = &body;
  return Tween::To(
      Ref<Object>(body), [target, axis] { return target->Position()[axis]; },
      [target, axis](float value) {
        // Read afresh at every write, so the other two axes keep the body's position of that
        // moment, not the one at the tween's start.
        Vector3 position = target->Position();
        position[axis] = value;
        target->MovePosition(position);
      },
      end, duration);
}

}  // namespace

Tween MoveBodyX(Rigidbody& body, float end, float duration) { return MoveBodyOnAxis(body, 0, end, duration); }
Tween MoveBodyY(Rigidbody& body, float end, float duration) { return MoveBodyOnAxis(body, 1, end, duration); }
Tween MoveBodyZ(Rigidbody& body, float end, float duration) { return MoveBodyOnAxis(body, 2, end, duration); }

}  // namespace Engine
