#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"

namespace Game::Utilities {

// Before its first frame, starts a timer of `delay` seconds of game time (the next frame at the
// earliest) and runs its responses when it fires. Disabling the component does not stop the
// timer; once the component is destroyed the responses are not run.
class StartAfter final : public Engine::Component {
public:
  void Start() override;

  float delay = 0.0f;  // seconds of game time
  Engine::ResponseList<> delayedResponse;
};

}  // namespace Game::Utilities

namespace BraskFramework::Game::Utilities {

// Before its first frame, has its own scene object destroyed `delay` seconds of game time later.
class DestroyAfter final : public Engine::Component {
public:
  void Start() override;

  float delay = 0.0f;  // seconds of game time
};

// Destroy() has componentToDestroy (on any object) destroyed at the end of the frame; nothing
// when it is not set or already gone.
class DestroyComponent final : public Engine::Component {
public:
  void Destroy();

  Engine::Ref<Engine::Component> componentToDestroy;
};

// Destroy() has its own scene object destroyed at the end of the frame.
class DestroySceneObject final : public Engine::Component {
public:
  void Destroy();
};

}  // namespace BraskFramework::Game::Utilities
