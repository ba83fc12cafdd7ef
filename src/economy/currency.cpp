#include "economy/currency.h"

#include <cmath>
#include <limits>

#include "platform/assets/type_builder.h"
#include "platform/store/save_store.h"

namespace Framework::Game::Currency {

namespace {

using Limits = std::numeric_limits<std::int32_t>;

// The balance has no bound, but it stops at the ends of int instead of wrapping around: a
// hand-edited save can hold either end, and adding past it must not flip its sign.
std::int32_t SaturatingAdd(std::int32_t balance, std::int32_t amount) {
  const std::int64_t sum = static_cast<std::int64_t>(balance) + amount;
  if (sum > Limits::max()) return Limits::max();
  if (sum < Limits::min()) return Limits::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace

std::int32_t Currency::ScaledAmount(float multiplier, std::int32_t incrementAmount) {
  const float product = multiplier * static_cast<float>(incrementAmount);
  // Converting a float beyond int's range is undefined, so an authored multiplier that is huge
  // or no number must be held here.
  if (std::isnan(product)) return 0;
  if (product >= 2147483648.0f) return Limits::max();
  if (product <= -2147483648.0f) return Limits::min();
  return static_cast<std::int32_t>(product);
}

void Currency::OnLoaded() { currentCurrency = Engine::SaveStore::Current().GetInt(currencyKey, 0); }

void Currency::AddCurrency(std::int32_t incrementAmount) {
  const std::int32_t amount = ScaledAmount(multiplier, incrementAmount);
  if (onCurrencyChangedBy) onCurrencyChangedBy->Raise(amount);
  SetCurrency(SaturatingAdd(currentCurrency, amount));
}

void Currency::SetCurrency(std::int32_t currency) {
  currentCurrency = currency;
  if (onCurrencyChanged) onCurrencyChanged->Raise(currency);
  Engine::SaveStore::Current().SetInt(currencyKey, currentCurrency);
}

void Currency::RaiseCurrencyEvent() {
  if (onCurrencyChanged) onCurrencyChanged->Raise(currentCurrency);
}

void Currency::ResetCurrency() {
  SetCurrency(0);
  if (onCurrencyReset) onCurrencyReset->Raise();
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<Currency>("Currency")
      .Summary(
          "The coin wallet: a whole-number balance kept in the save store under \"currency\". AddCurrency adds "
          "multiplier x amount truncated toward zero; every change raises onCurrencyChanged with the balance.")
      .Field("onCurrencyChanged", &Currency::onCurrencyChanged)
      .Field("onCurrencyReset", &Currency::onCurrencyReset)
      .Field("onCurrencyChangedBy", &Currency::onCurrencyChangedBy)
      .Field("multiplier", &Currency::multiplier)
      .Operation("AddCurrency", &Currency::AddCurrency)
      .Operation("SetCurrency", &Currency::SetCurrency)
      .Operation("RaiseCurrencyEvent", &Currency::RaiseCurrencyEvent)
      .Operation("ResetCurrency", &Currency::ResetCurrency)
      .Operation("Multiplier", static_cast<void (Currency::*)(float)>(&Currency::Multiplier));
});

}  // namespace
}  // namespace Framework::Game::Currency
