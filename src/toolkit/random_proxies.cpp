#include "toolkit/random_proxies.h"

#include "platform/core/callback.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/rx/sources.h"
#include "toolkit/label_text.h"

namespace BraskFramework::EventRaisers::EngineCallbacks {

void RandomGameEventProxy::OnEnable() {
  if (_spent) return;
  if (Corvane::GameEvent* event = gameEvent.Get()) event->AddListener(Engine::Callback<>(*this, &RandomGameEventProxy::OnEventRaised));
}

void RandomGameEventProxy::OnDisable() {
  if (Corvane::GameEvent* event = gameEvent.Get()) {
    event->RemoveListener(Engine::Callback<>(*this, &RandomGameEventProxy::OnEventRaised));
  }
}

void RandomGameEventProxy::OnEventRaised() {
  if (_spent) return;
  if (eventRepeatCount < eventCountToTrigger) ++eventRepeatCount;
  if (eventRepeatCount < eventCountToTrigger) return;
  const bool last = raiseOnce;
  if (last) {
    _spent = true;
    // The channel's walk tolerates a receiver removing itself during the raise.
    OnDisable();
  }
  // The object of a raiseOnce proxy goes only after this response, which would otherwise never
  // run: a destroyed component's delayed step is dropped.
  Engine::Rx::Timer(delay).Subscribe([self = Engine::Ref<RandomGameEventProxy>(this), last](const Engine::Rx::Unit&) {
    RandomGameEventProxy* proxy = self.Get();
    if (!proxy) return;
    proxy->RaiseChosenResponse();
    if (last && self) Engine::Destroy(proxy->GetSceneObject());
  });
}

void RandomGameEventProxy::RaiseChosenResponse() {
  const int count = static_cast<int>(onGameEventTriggered.ConfiguredCount());
  if (count > 0) {
    const int chosen = Engine::Random::Range(0, count);
    for (int i = 0; i < count; ++i) onGameEventTriggered.SetEnabled(static_cast<std::size_t>(i), i == chosen);
  }
  onGameEventTriggered.Invoke();
}

}  // namespace BraskFramework::EventRaisers::EngineCallbacks

namespace EventRaisers::EngineCallbacks {

void RandomTextEventRaiser::OnEnable() {
  if (_spent) return;
  if (Corvane::GameEvent* event = gameEvent.Get()) event->AddListener(Engine::Callback<>(*this, &RandomTextEventRaiser::OnEventRaised));
}

void RandomTextEventRaiser::OnDisable() {
  if (Corvane::GameEvent* event = gameEvent.Get()) {
    event->RemoveListener(Engine::Callback<>(*this, &RandomTextEventRaiser::OnEventRaised));
  }
}

void RandomTextEventRaiser::OnEventRaised() {
  if (_spent) return;
  // No texts is an authoring error the validator reports; at run time such a raiser only
  // unregisters when it is set to act once.
  if (!randomTexts.empty()) {
    const std::string& text = randomTexts[static_cast<std::size_t>(Engine::Random::Range(0, static_cast<int>(randomTexts.size())))];
    if (Engine::Component* label = richTextField.Get()) Toolkit::SetLabelText(*label, text);
    if (Engine::Component* label = uiTextField.Get()) Toolkit::SetLabelText(*label, text);
  }
  if (raiseOnce) {
    _spent = true;
    OnDisable();
    Engine::Destroy(GetSceneObject());
  }
}

}  // namespace EventRaisers::EngineCallbacks
