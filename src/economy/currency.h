#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/data_asset.h"
#include "platform/core/object.h"
#include "signals/game_event_base.h"

namespace Framework::Game::Currency {

// The player's coin wallet: a whole-number balance kept in the save store under "currency".
// Every earning is scaled by the multiplier; every change is announced on the channels and
// written at once. Nothing in code earns or spends: scene wiring calls the operations.
class Currency : public Engine::DataAsset {
public:
  static constexpr std::string_view currencyKey = "currency";

  explicit Currency(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored.
  // Raised after every change of the balance, and by RaiseCurrencyEvent; payload: the balance.
  Engine::Ref<Corvane::IntGameEvent> onCurrencyChanged;
  // Raised by ResetCurrency, after the balance became 0.
  Engine::Ref<Corvane::GameEventBase<>> onCurrencyReset;
  // Raised by AddCurrency before the balance changes; payload: the amount actually added.
  Engine::Ref<Corvane::IntGameEvent> onCurrencyChangedBy;
  // Factor applied to every amount passed to AddCurrency.
  float multiplier = 1.0f;

  // Restores the balance from the store (0 when absent); raises and writes nothing.
  void OnLoaded() override;

  float Multiplier() const { return multiplier; }
  // Changes only the factor: raises nothing, writes nothing.
  void Multiplier(float value) { multiplier = value; }
  std::int32_t CurrentCurrency() const { return currentCurrency; }

  // Adds multiplier x amount, truncated toward zero (negative amounts take coins away):
  // onCurrencyChangedBy first, while the balance is still the old one, then SetCurrency.
  void AddCurrency(std::int32_t incrementAmount);
  // Sets the balance, raises onCurrencyChanged, then writes the balance as it stands after the
  // subscribers ran (one of them may have set it again).
  void SetCurrency(std::int32_t currency);
  // Announces the balance again without changing or writing it.
  void RaiseCurrencyEvent();
  // SetCurrency(0), then onCurrencyReset.
  void ResetCurrency();

  // The amount AddCurrency adds for `incrementAmount` at `multiplier`: the product in 32-bit
  // float truncated toward zero, held at the ends of int (and 0 for a product that is no number).
  static std::int32_t ScaledAmount(float multiplier, std::int32_t incrementAmount);

private:
  std::int32_t currentCurrency = 0;
};

}  // namespace Framework::Game::Currency
