#pragma once

#include "platform/tween/tween.h"

namespace Engine {

class Rigidbody;

// Tweens of a rigid body's world position on one axis, through MovePosition, so a kinematic body
// carries what stands on it. The start is read in the tween's first step; in relative mode the
// end is an offset from it.
Tween MoveBodyX(Rigidbody& body, float end, float duration);
Tween MoveBodyY(Rigidbody& body, float end, float duration);
Tween MoveBodyZ(Rigidbody& body, float end, float duration);

}  // namespace Engine
