#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"
#include "signals/game_event_base.h"

namespace BraskFramework::EventRaisers::EngineCallbacks {

// While enabled, each raise of gameEvent runs one of the authored responses, drawn at random
// from the engine's seeded generator, `delay` seconds of game time later (the next frame at the
// earliest): that one is switched on and the others off, and they stay so until the next draw.
// Responses added at run time all run. Raises before the eventCountToTrigger-th one since the
// component was made are ignored. With raiseOnce the first raise that acts unregisters it at
// once, and its object is destroyed right after that raise's response has run.
class RandomGameEventProxy final : public Engine::Component {
public:
  void OnEnable() override;
  void OnDisable() override;

  void OnEventRaised();
  // Draws and runs one response now.
  void RaiseChosenResponse();

  float delay = 0.0f;  // seconds of game time
  std::int32_t eventCountToTrigger = 1;
  bool raiseOnce = false;
  Engine::Ref<Corvane::GameEvent> gameEvent;
  Engine::ResponseList<> onGameEventTriggered;

private:
  std::int32_t eventRepeatCount = 0;  // raises seen so far
  bool _spent = false;                // raiseOnce has acted
};

}  // namespace BraskFramework::EventRaisers::EngineCallbacks

namespace EventRaisers::EngineCallbacks {

// While enabled, each raise of gameEvent shows one of randomTexts, drawn at random from the
// engine's seeded generator, in each label that is set, at once. With raiseOnce the first raise
// unregisters it and has its object destroyed. Labels are any components that take a text
// (see Toolkit::SetLabelText).
class RandomTextEventRaiser final : public Engine::Component {
public:
  void OnEnable() override;
  void OnDisable() override;

  void OnEventRaised();

  std::vector<std::string> randomTexts;  // at least one
  Engine::Ref<Engine::Component> richTextField;
  Engine::Ref<Engine::Component> uiTextField;
  bool raiseOnce = false;
  Engine::Ref<Corvane::GameEvent> gameEvent;

private:
  bool _spent = false;
};

}  // namespace EventRaisers::EngineCallbacks
