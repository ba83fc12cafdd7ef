#pragma once

#include "platform/core/component.h"
#include "platform/core/response_list.h"
#include "platform/core/tap_handler.h"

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

// Runs its responses each time its object is tapped: an interface element with it takes taps, and
// a collider's object with it gets the taps that the camera ray finds there (or on a child
// without tap handlers of its own). Scenes and scripts may also call OnTapped directly.
class OnClick final : public Engine::Component, public Engine::TapHandler {
public:
  void OnTap(const Engine::Tap& /*tap*/) override { OnTapped(); }
  void OnTapped() { onClicked.Invoke(); }
  Engine::ResponseList<> onClicked;
};

}  // namespace BraskFramework::Game::Input
