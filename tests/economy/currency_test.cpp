/*
 * Pins down how a wallet changes its balance, announces the change and writes it to the store. The
 * fixture's listeners put a line into one shared list for each announcement, and the lines with a
 * value also record the balance and the stored number at that moment. Comparing the list therefore
 * checks values, order and the fact that the store is written after the announcements. Tests set a
 * starting balance through the store and OnLoaded, which raises nothing itself.
 */
#include "economy/currency.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/store/save_store.h"
#include "signals/game_event_base.h"

using Framework::Game::Currency::Currency;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// A wallet over an in-memory store whose channels record what they carried, together with the
// balance the wallet and the store held at that moment.
class Wallet : public ::testing::Test {
protected:
  Wallet() {
    wallet.onCurrencyChanged = &changed;
    wallet.onCurrencyReset = &reset;
    wallet.onCurrencyChangedBy = &changedBy;
    changed.AddListener(Engine::Callback<std::int32_t>([this](std::int32_t v) { Heard("changed", v); }));
    changedBy.AddListener(Engine::Callback<std::int32_t>([this](std::int32_t v) { Heard("changedBy", v); }));
    reset.AddListener(Engine::Callback<>([this] { heard.push_back("reset"); }));
  }

  // A stored value of -999 in a line means that the key did not exist yet. For example, adding 3
  // at a factor of 1.5 to 10 gives "changed(14) balance 14 stored 10": the new balance is in
  // place, the store still has the old one.
  void Heard(const std::string& channel, std::int32_t value) {
    heard.push_back(channel + "(" + std::to_string(value) + ") balance " + std::to_string(wallet.CurrentCurrency()) +
                    " stored " + std::to_string(store->GetInt("currency", -999)));
  }

  // Loads the wallet from a store holding `balance`, then forgets what the set-up wrote.
  void LoadWith(int balance) {
    store->SetInt("currency", balance);
    // Loading replaces the balance held in memory, so one wallet can serve several cases in a row.
    wallet.OnLoaded();
  }

  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  // The wallet is given no store; it finds this one as the current store, so the scope has to last
  // as long as the test.
  Engine::SaveStore::CurrentScope scope{*store};
  Corvane::IntGameEvent changed{"OnCurrencyChanged"};
  Corvane::GameEvent reset{"OnCurrencyReset"};
  Corvane::IntGameEvent changedBy{"OnCurrencyChangedBy"};
  Currency wallet{"Currency"};
  std::vector<std::string> heard;
};

TEST_F(Wallet, AddCurrencyScalesTruncatesTowardZeroAndAnnouncesTheAmountBeforeTheBalance) {
  // With a factor of 1.5, an amount of 3 becomes 4.5 and counts as 4, and -3 becomes -4.5 and
  // counts as -4, where rounding down would give -5. A scaled amount of zero is still announced on
  // both channels, and the balance may go below zero.
  struct Case {
    float multiplier;
    int start, amount;
    std::vector<std::string> heard;
    int balance;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {1.5f, 10, 3, {"changedBy(4) balance 10 stored 10", "changed(14) balance 14 stored 10"}, 14},
      {1.5f, 10, -3, {"changedBy(-4) balance 10 stored 10", "changed(6) balance 6 stored 10"}, 6},
      {2.0f, 10, 0, {"changedBy(0) balance 10 stored 10", "changed(10) balance 10 stored 10"}, 10},
      {1.0f, 2, -5, {"changedBy(-5) balance 2 stored 2", "changed(-3) balance -3 stored 2"}, -3},
      {0.0f, 7, 100, {"changedBy(0) balance 7 stored 7", "changed(7) balance 7 stored 7"}, 7},
      {0.3f, 0, 10, {"changedBy(3) balance 0 stored 0", "changed(3) balance 3 stored 0"}, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.multiplier) + " x " + std::to_string(c.amount) + " on " + std::to_string(c.start));
    LoadWith(c.start);
    heard.clear();
    // The factor stays in the wallet from case to case, so each one sets its own.
    wallet.Multiplier(c.multiplier);
    wallet.AddCurrency(c.amount);
    EXPECT_THAT(heard, ElementsAreArray(c.heard));
    EXPECT_EQ(wallet.CurrentCurrency(), c.balance);
    // The last announcement still saw the old stored value, so the write happened between it and
    // the return of AddCurrency.
    EXPECT_EQ(store->GetInt("currency", -999), c.balance);
  }
}

TEST_F(Wallet, AmountsAndBalancesStopAtTheEndsOfIntInsteadOfWrapping) {
  constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
  // 5e20 is far outside the range of int, where a plain conversion from float is undefined in C++.
  // The result stops at the nearest end instead, and a product that is not a number counts as
  // zero.
  EXPECT_EQ(Currency::ScaledAmount(1e20f, 5), max);
  EXPECT_EQ(Currency::ScaledAmount(-1e20f, 5), min);
  EXPECT_EQ(Currency::ScaledAmount(std::numeric_limits<float>::quiet_NaN(), 5), 0);
  EXPECT_EQ(Currency::ScaledAmount(std::numeric_limits<float>::infinity(), 0), 0);  // inf x 0 is no number

  // One step below the top, adding 10 would overflow a 32-bit sum, so the addition has to be
  // limited as well as the scaling.
  LoadWith(max - 1);
  wallet.AddCurrency(10);
  EXPECT_EQ(wallet.CurrentCurrency(), max);
  LoadWith(min + 1);
  wallet.AddCurrency(-10);
  EXPECT_EQ(wallet.CurrentCurrency(), min);
}

TEST_F(Wallet, SetCurrencyAnnouncesAndWritesEvenWhenTheBalanceStaysTheSame) {
  LoadWith(5);
  heard.clear();
  wallet.SetCurrency(5);
  // The second call sees 5 in the store, written by the first one although the balance had not
  // changed. Negative balances are accepted here too.
  wallet.SetCurrency(-20);
  EXPECT_THAT(heard, ElementsAre("changed(5) balance 5 stored 5", "changed(-20) balance -20 stored 5"));
  EXPECT_EQ(store->GetInt("currency"), -20);
}

TEST_F(Wallet, ASubscriberThatSetsTheBalanceAgainDecidesWhatIsStored) {
  LoadWith(0);
  // The inner SetCurrency raises the same channel and calls this listener again. The flag is true
  // for the first call and false from then on, which ends the recursion.
  bool again = true;
  changed.AddListener(Engine::Callback<std::int32_t>([&](std::int32_t) {
    if (!std::exchange(again, false)) return;
    wallet.SetCurrency(7);
  }));
  // The balance becomes 5, the listener sets it to 7 and that call finishes first. The outer call
  // then must not write its own argument 5, or the store and the wallet would disagree.
  wallet.SetCurrency(5);
  EXPECT_EQ(wallet.CurrentCurrency(), 7);
  EXPECT_EQ(store->GetInt("currency"), 7);
}

TEST_F(Wallet, ResetSetsZeroThenAnnouncesTheReset) {
  LoadWith(120);
  heard.clear();
  wallet.ResetCurrency();
  // There is no changedBy line, so a reset does not announce a difference of -120. The reset
  // channel comes after the balance is already zero.
  EXPECT_THAT(heard, ElementsAre("changed(0) balance 0 stored 120", "reset"));
  EXPECT_EQ(store->GetInt("currency", -1), 0);
}

TEST_F(Wallet, RaiseCurrencyEventAnnouncesTheBalanceAndWritesNothing) {
  wallet.OnLoaded();
  wallet.RaiseCurrencyEvent();
  // -999 shows that no key existed when the event went out, and the check below that none was made
  // by it.
  EXPECT_THAT(heard, ElementsAre("changed(0) balance 0 stored -999"));
  EXPECT_FALSE(store->HasKey("currency"));
}

TEST_F(Wallet, LoadingRestoresTheBalanceWithoutRaisingOrWriting) {
  wallet.OnLoaded();
  EXPECT_EQ(wallet.CurrentCurrency(), 0);
  EXPECT_FALSE(store->HasKey("currency"));  // a fresh install has no key until the first change

  store->SetInt("currency", 340);
  std::vector<std::string> writes;
  // Installed after the test's own SetInt, so a recorded write could come just from loading.
  store->SetWriteObserver([&](const Engine::SaveStore::Change& c) { writes.emplace_back(c.key); });
  wallet.OnLoaded();
  EXPECT_EQ(wallet.CurrentCurrency(), 340);
  EXPECT_THAT(writes, IsEmpty());
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(Wallet, TheMultiplierSetterChangesOnlyTheFactor) {
  LoadWith(3);
  heard.clear();
  wallet.Multiplier(4.0f);
  EXPECT_EQ(wallet.Multiplier(), 4.0f);
  EXPECT_THAT(heard, IsEmpty());
  EXPECT_EQ(wallet.CurrentCurrency(), 3);
  // 3 + 4 x 2 = 11: the factor applies to the amount being added, not to the balance already
  // there.
  wallet.AddCurrency(2);
  EXPECT_EQ(wallet.CurrentCurrency(), 11);
}

TEST_F(Wallet, WithoutChannelsTheBalanceStillChangesAndPersists) {
  // Its three channels are left unset. It uses the same "currency" key as the fixture's wallet, so
  // the stored value goes to 3 and then back to 0.
  Currency bare{"Bare"};
  bare.OnLoaded();
  bare.AddCurrency(3);
  bare.ResetCurrency();
  bare.RaiseCurrencyEvent();
  EXPECT_EQ(store->GetInt("currency", -1), 0);
}

}  // namespace
