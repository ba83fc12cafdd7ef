#pragma once

#include "platform/core/math.h"

namespace Engine {

class SceneObject;

// A finger that went down and up again close by, soon after, as the tap recogniser saw it.
struct Tap {
  enum class Via {
    Interface,  // an interface element under the finger
    Collider,   // a collider on the ray from the main camera through the finger
  };

  int finger = 0;
  Vector2 position{0.0f};      // where the finger went up, pixels, origin bottom-left
  SceneObject* hit = nullptr;  // the element or collider object the finger was on
  Via via = Via::Interface;
  Vector3 worldPoint{0.0f};  // where the camera ray met the collider; zero for the interface
};

// A component that wants taps on its object implements this beside Component:
//
//   class Door final : public Engine::Component, public Engine::TapHandler {
//     void OnTap(const Engine::Tap& tap) override { ... }
//   };
//
// A tap goes to every tap handler on the nearest object, from the hit one up through its
// parents, that has any; in the order the components were added.
class TapHandler {
public:
  virtual void OnTap(const Tap& tap) = 0;

protected:
  ~TapHandler() = default;
};

}  // namespace Engine
