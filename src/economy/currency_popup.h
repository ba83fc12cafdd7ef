#pragma once

#include "economy/currency.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

namespace GameAssets::Scripts::UI {

// The coin counter: shows the wallet's balance in plain digits. It polls the balance once per
// frame instead of listening to the wallet, so several changes within a frame give one update.
class CurrencyPopup final : public Engine::Component {
public:
  // Authored.
  Engine::Ref<Framework::Game::Currency::Currency> currency;
  Engine::Ref<Engine::TextLabel> currencyText;

  // Shows the balance, then watches it for the lifetime of this object.
  void Awake() override;

private:
  void Show(std::int32_t balance);
};

}  // namespace GameAssets::Scripts::UI
