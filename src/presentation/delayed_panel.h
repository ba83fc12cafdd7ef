#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

// Shows an end-of-session panel a beat after the hit that decided it, so the player sees the card
// stick before the panel covers the board. The session's end puts the clock back to normal speed,
// so the beat's game seconds are real seconds.
class DelayedPanel final : public Engine::Component {
public:
  Engine::Ref<Engine::SceneObject> panel;
  float delaySeconds = 0.6f;

  // Switches the panel on delaySeconds from now; a second Show before then does not add another.
  void Show();
  bool IsPending() const { return pending; }

private:
  static void Due(Engine::Object& owner, std::uint32_t);

  bool pending = false;
};
