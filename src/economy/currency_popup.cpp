/*
 * Keeps a text label in step with the wallet's balance. Awake writes the current balance once,
 * then subscribes to a per-frame observation whose changes go through the same Show.
 */
#include "economy/currency_popup.h"

#include <fmt/format.h>

#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/rx/rx.h"

namespace GameAssets::Scripts::UI {

void CurrencyPopup::Awake() {
  const Framework::Game::Currency::Currency* wallet = currency.Get();
  if (!wallet) return;
  Show(wallet->CurrentCurrency());
  // The observer holds its own copy of the reference, so assigning another wallet to currency
  // later does not change which one is watched.
  const Engine::Ref<Framework::Game::Currency::Currency> watched = currency;
  Engine::Rx::ObserveEveryValueChanged(Engine::Ref<Engine::Object>(&GetSceneObject()),
                                       [watched] {
                                         const auto* asset = watched.Get();
                                         // A wallet destroyed meanwhile reads as a balance of 0.
                                         return asset ? asset->CurrentCurrency() : 0;
                                       })
      .Subscribe([self = Engine::Ref<CurrencyPopup>(this)](const std::int32_t& balance) {
        // Held as a reference rather than a bare pointer, so a change delivered after this
        // component is gone does nothing.
        if (CurrencyPopup* counter = self.Get()) counter->Show(balance);
      })
      .AddTo(GetSceneObject());
}

void CurrencyPopup::Show(std::int32_t balance) {
  if (Engine::TextLabel* label = currencyText.Get()) label->SetText(fmt::format("{0}", balance));
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CurrencyPopup>("CurrencyPopup")
      .Summary(
          "The coin counter: shows currency's balance in currencyText when created and then whenever a "
          "once-per-frame check finds it changed.")
      .Field("currency", &CurrencyPopup::currency)
      .Required()
      .Field("currencyText", &CurrencyPopup::currencyText)
      .Required();
});

}  // namespace
}  // namespace GameAssets::Scripts::UI
