#pragma once

#include "platform/core/math.h"
#include "platform/tween/tween.h"

namespace Engine {

class Transform;

// How a rotation tween gets from its start to its end.
enum class RotateMode : std::uint8_t {
  Shortest,  // the shortest arc between the two rotations; whole turns are lost
  // Each Euler angle on its own, literally, from the start's angles read in [0, 360): a relative
  // (0, 360, 0) is one whole turn, and from a yaw of 350 a yaw of 10 is 340 degrees back.
  Euler,
};

// Tweens of a transform, killed silently once its scene object is destroyed. The transform is
// read in the tween's first step; see Tween.

// One axis of the world position to a value (an offset in relative mode); the other two axes are
// left to whatever else moves the transform.
Tween MoveX(Transform& transform, float end, float duration);
Tween MoveY(Transform& transform, float end, float duration);
Tween MoveZ(Transform& transform, float end, float duration);

// The local rotation to Euler angles in degrees. In relative mode the angles are added to the
// local rotation's Euler angles at the start: a wobble by (10, 0, 0) tilts 10 degrees about x.
Tween LocalRotate(Transform& transform, const Vector3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Shortest);

// The local scale to a value (added to it in relative mode); a float scales all axes alike.
Tween ScaleTo(Transform& transform, const Vector3& end, float duration);
Tween ScaleTo(Transform& transform, float end, float duration);

}  // namespace Engine
