#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/media/camera.h"
#include "signals/base_variable.h"

namespace BraskFramework::Game::AspectSetter {

// When created, gives its object's camera the aspect ratio (width over height) held in `aspect`;
// later changes of the variable are not applied.
class CameraAspectSetter final : public Engine::Component {
public:
  void Awake() override;

  Engine::Ref<Corvane::FloatVariable> aspect;
  // The camera on the same object; found there when not authored.
  Engine::Ref<Engine::Camera> camera;
};

}  // namespace BraskFramework::Game::AspectSetter
