#pragma once

#include "platform/core/component.h"
#include "platform/core/response_list.h"

namespace BraskFramework::EventRaisers {

// The common base of the raisers that run authored responses when something happens.
class EventRaiser : public Engine::Component {};

// Runs its responses whenever another callback (a response list, a script) calls Raise, at once
// and once per call.
class GameEventRaiser final : public EventRaiser {
public:
  void Raise() { onHappened.Invoke(); }

  Engine::ResponseList<> onHappened;
};

}  // namespace BraskFramework::EventRaisers

namespace BraskFramework::EventRaisers::EngineCallbacks {

// Run their responses at one moment of their component's lifecycle: created (Awake, once),
// each enabling, each disabling, before the first frame (Start, once).
class CreatedRaiser final : public Engine::Component {
public:
  void Awake() override { onHappened.Invoke(); }
  Engine::ResponseList<> onHappened;
};

class EnabledRaiser final : public Engine::Component {
public:
  void OnEnable() override { onHappened.Invoke(); }
  Engine::ResponseList<> onHappened;
};

class DisabledRaiser final : public Engine::Component {
public:
  void OnDisable() override { onHappened.Invoke(); }
  Engine::ResponseList<> onHappened;
};

class StartRaiser final : public Engine::Component {
public:
  void Start() override { onHappened.Invoke(); }
  Engine::ResponseList<> onHappened;
};

}  // namespace BraskFramework::EventRaisers::EngineCallbacks

namespace BraskFramework::Game::Input {

// Runs its responses each time its object is tapped. The taps reach it through OnTapped, which
// the tap handling of the interface calls for the object under the finger (and scenes or scripts
// may call directly).
class OnClick final : public Engine::Component {
public:
  void OnTapped() { onClicked.Invoke(); }
  Engine::ResponseList<> onClicked;
};

}  // namespace BraskFramework::Game::Input
