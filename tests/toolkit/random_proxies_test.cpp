/*
 * Tests two components that react to a raised event by picking at random: one runs a single
 * response out of several, the other shows one text out of several. Fixtures build each component
 * inactive, connect it to a channel and then activate it, which is when it starts listening. Fixed
 * seeds make the draws repeatable, so the frequency checks give the same result on every run. The
 * tests also cover disabling, reacting once, counting raises and validating fields.
 */
#include <array>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/load_report.h"
#include "platform/assets/type_registry.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "support/runtime_fixture.h"
#include "toolkit/random_proxies.h"
#include "toolkit_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using BraskFramework::EventRaisers::EngineCallbacks::RandomGameEventProxy;
using EventRaisers::EngineCallbacks::RandomTextEventRaiser;
using ToolkitTests::AddInactive;
using ToolkitTests::TestLabel;

namespace {

class Proxy : public TestSupport::RuntimeTest {
protected:
  // A proxy on the channel with three authored responses, counted in `runs`.
  RandomGameEventProxy& MakeProxy(bool raiseOnce = false) {
    // Stays inactive until its channel and responses are set, as activation is what registers it
    // on the channel.
    auto& made = AddInactive<RandomGameEventProxy>(scene, "proxy");
    made.gameEvent = &channel;
    made.raiseOnce = raiseOnce;
    Engine::SceneObject& target = scene.CreateObject("target");
    for (int i = 0; i < 3; ++i) {
      // These are the authored responses the draw chooses among. Listeners added with AddListener
      // are not part of the draw and run each time.
      made.onGameEventTriggered.AddConfiguredFixed(target, "Count", [this, i](Engine::Object&) { ++runs[i]; });
    }
    made.GetSceneObject().SetActive(true);
    return made;
  }
  int Total() const { return runs[0] + runs[1] + runs[2]; }

  Corvane::GameEvent channel{"OnTest"};
  std::array<int, 3> runs{};
};

// Calls RaiseChosenResponse directly, so neither the channel nor the delay plays a part.
TEST_F(Proxy, RunsOneAuthoredResponsePerRaiseEachWithAThirdOfTheDrawsAndLeavesTheOthersOff) {
  Engine::Random::InitState(7);
  RandomGameEventProxy& proxy = MakeProxy();
  int runtimeRuns = 0;
  proxy.onGameEventTriggered.AddListener([&runtimeRuns] { ++runtimeRuns; });
  constexpr int kDraws = 3000;
  for (int i = 0; i < kDraws; ++i) {
    // Comparing with this copy shows which response ran in this draw alone.
    const std::array<int, 3> before = runs;
    proxy.RaiseChosenResponse();
    int switchedOn = 0;
    for (std::size_t k = 0; k < 3; ++k) {
      if (proxy.onGameEventTriggered.IsEnabled(k)) {
        ++switchedOn;
        EXPECT_EQ(runs[k], before[k] + 1) << "the one switched on is the one that ran";
      }
    }
    ASSERT_EQ(switchedOn, 1);
    // Together with the check on the enabled one, a total that grows by exactly one shows that the
    // other two did not run.
    ASSERT_EQ(Total(), i + 1);
  }
  EXPECT_EQ(runtimeRuns, kDraws);
  // With 3000 draws each response is expected 1000 times, give or take 120.
  for (int count : runs) EXPECT_NEAR(count, kDraws / 3, kDraws / 3 * 0.12);
}

// The second round starts with whichever response the first left switched on, so equal results
// also show that the choice does not depend on the previous one.
TEST_F(Proxy, TheSameSeedDrawsTheSameResponses) {
  RandomGameEventProxy& proxy = MakeProxy();
  const auto draws = [&] {
    std::vector<int> chosen;
    for (int i = 0; i < 20; ++i) {
      const std::array<int, 3> before = runs;
      proxy.RaiseChosenResponse();
      for (int k = 0; k < 3; ++k) {
        // The counter that changed identifies the response drawn; if two had run, the list would
        // grow by two.
        if (runs[k] != before[k]) chosen.push_back(k);
      }
    }
    return chosen;
  };
  Engine::Random::InitState(42);
  const std::vector<int> first = draws();
  Engine::Random::InitState(42);
  EXPECT_EQ(draws(), first);
}

// With nothing to choose from, the raise must still reach the run-time listeners.
TEST_F(Proxy, WithoutAuthoredResponsesItRunsTheRunTimeOnes) {
  auto& proxy = scene.CreateObject("empty").AddComponent<RandomGameEventProxy>();
  int runtimeRuns = 0;
  proxy.onGameEventTriggered.AddListener([&runtimeRuns] { ++runtimeRuns; });
  proxy.RaiseChosenResponse();
  EXPECT_EQ(runtimeRuns, 1);
}

TEST_F(Proxy, ADisabledProxyMissesRaises) {
  RandomGameEventProxy& proxy = MakeProxy();
  proxy.SetEnabled(false);
  channel.Raise();
  Frames(2);
  proxy.SetEnabled(true);
  channel.Raise();
  Frames(2);
  EXPECT_EQ(Total(), 1);
  // Enabling again puts the proxy back on the channel once, not a second time.
  EXPECT_EQ(channel.ActionCount(), 1u);
}

// The proxy sits between two other listeners and takes itself off the channel while the raise is
// going through them. Both must still be called, in this raise and in the next.
TEST_F(Proxy, RaiseOnceReactsToTheFirstRaiseOnlyAndTheOtherReceiversStillHearEveryRaise) {
  std::vector<std::string> heard;
  channel.AddListener(Engine::Callback<>([&heard] { heard.push_back("before"); }));
  RandomGameEventProxy& proxy = MakeProxy(/*raiseOnce=*/true);
  channel.AddListener(Engine::Callback<>([&heard] { heard.push_back("after"); }));
  Engine::Ref<Engine::SceneObject> object(proxy.GetSceneObject());
  channel.Raise();
  // Three were registered; the proxy is already gone before any frame has run.
  EXPECT_EQ(channel.ActionCount(), 2u) << "removed during the raise";
  channel.Raise();
  // The response waits for the next frame even without a delay, and the object is destroyed only
  // after it has run.
  Frames(2);
  // Most recently registered first.
  EXPECT_THAT(heard, ElementsAre("after", "before", "after", "before"));
  EXPECT_EQ(Total(), 1) << "the chosen response of that one raise still runs";
  EXPECT_FALSE(object) << "and the object goes right after it";
}

TEST_F(Proxy, ARaiseOnceProxyDisabledAndEnabledBeforeItGoesStaysOffTheChannel) {
  RandomGameEventProxy& proxy = MakeProxy(/*raiseOnce=*/true);
  // Keeps the object alive with its response pending, so that it can be switched off and on before
  // it goes.
  proxy.delay = 1.0f;
  channel.Raise();
  proxy.SetEnabled(false);
  proxy.SetEnabled(true);
  // Enabling normally registers the proxy, but one that has already had its single raise must not
  // come back.
  EXPECT_EQ(channel.ActionCount(), 0u);
}

struct CountCase {
  const char* name;
  // Set after activation, which is early enough because no raise has happened yet.
  int eventCountToTrigger;
  int raises;
  int responses;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ProxyCount : public Proxy, public ::testing::WithParamInterface<CountCase> {};

// The proxy acts from the eventCountToTrigger-th raise on; 1 (the default) or less is every raise.
TEST_P(ProxyCount, ActsFromTheCountedRaiseOn) {
  const CountCase& c = GetParam();
  RandomGameEventProxy& proxy = MakeProxy();
  proxy.eventCountToTrigger = c.eventCountToTrigger;
  for (int i = 0; i < c.raises; ++i) channel.Raise();
  Frames(2);
  EXPECT_EQ(Total(), c.responses);
}

// With 3 and five raises, the third, fourth and fifth act, giving 3 responses. With 6 the fifth
// raise is still too early, so there are none.
INSTANTIATE_TEST_SUITE_P(Cases, ProxyCount,
                         ::testing::Values(CountCase{"Default", 1, 4, 4}, CountCase{"Zero", 0, 4, 4},
                                           CountCase{"FromTheThird", 3, 5, 3}, CountCase{"NotReached", 6, 5, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

class TextRaiser : public TestSupport::RuntimeTest {
protected:
  RandomTextEventRaiser& MakeRaiser(std::vector<std::string> texts, bool withLabels = true) {
    auto& made = AddInactive<RandomTextEventRaiser>(scene, "texts");
    made.randomTexts = std::move(texts);
    made.gameEvent = &channel;
    if (withLabels) {
      made.richTextField = &scene.CreateObject("rich").AddComponent<TestLabel>();
      made.uiTextField = &scene.CreateObject("plain").AddComponent<TestLabel>();
    }
    made.GetSceneObject().SetActive(true);
    return made;
  }
  // The cast is unchecked: the reference must be set and hold a TestLabel, as MakeRaiser arranges
  // when withLabels is true.
  static const std::string& Text(const Engine::Ref<Engine::Component>& label) {
    return static_cast<TestLabel*>(label.Get())->text;
  }

  Corvane::GameEvent channel{"OnHint"};
};

// The texts are read straight after each raise with no frame between, so showing them cannot be
// deferred. Of 2000 raises, 1000 are expected to show the first text, give or take 100.
TEST_F(TextRaiser, ShowsEitherOfTwoTextsInBothLabelsAtOnceEachHalfTheTime) {
  Engine::Random::InitState(3);
  RandomTextEventRaiser& raiser = MakeRaiser({"Swipe!", "Aim for the base"});
  int first = 0;
  constexpr int kRaises = 2000;
  for (int i = 0; i < kRaises; ++i) {
    channel.Raise();
    const std::string& shown = Text(raiser.richTextField);
    ASSERT_TRUE(shown == "Swipe!" || shown == "Aim for the base") << shown;
    ASSERT_EQ(Text(raiser.uiTextField), shown);
    first += shown == "Swipe!" ? 1 : 0;
  }
  EXPECT_NEAR(first, kRaises / 2, kRaises / 2 * 0.1);
}

TEST_F(TextRaiser, ASingleTextIsAlwaysShown) {
  RandomTextEventRaiser& raiser = MakeRaiser({"Only one"});
  for (int i = 0; i < 5; ++i) {
    channel.Raise();
    EXPECT_EQ(Text(raiser.uiTextField), "Only one");
  }
}

// Compares the generator's state instead of any output. After the same seed, one raise must leave
// it where a single Range(0, 3) does, so the draw happens once even with nowhere to show it.
TEST_F(TextRaiser, WithoutLabelsItOnlyDraws) {
  MakeRaiser({"a", "b", "c"}, /*withLabels=*/false);
  // Seeded after the raiser is built, so that nothing drawn during setup can shift the comparison.
  Engine::Random::InitState(11);
  channel.Raise();
  const std::uint32_t after = Engine::Random::NextUInt();
  Engine::Random::InitState(11);
  Engine::Random::Range(0, 3);
  EXPECT_EQ(Engine::Random::NextUInt(), after);
}

TEST_F(TextRaiser, RaiseOnceShowsOneTextThenLeavesTheChannelAndGoes) {
  RandomTextEventRaiser& raiser = MakeRaiser({"Once"});
  raiser.raiseOnce = true;
  // Copied because the raiser goes away with its object, while the label lives on an object of its
  // own.
  Engine::Ref<Engine::Component> label = raiser.uiTextField;
  Engine::Ref<Engine::SceneObject> object(raiser.GetSceneObject());
  channel.Raise();
  EXPECT_EQ(Text(label), "Once");
  EXPECT_EQ(channel.ActionCount(), 0u);
  // Emptied so that a second text, even the same one, would be noticed.
  static_cast<TestLabel*>(label.Get())->text.clear();
  channel.Raise();
  Frames(1);
  EXPECT_EQ(Text(label), "");
  EXPECT_FALSE(object);
}

// The raiser is only validated and never activated. Its text list is empty and its label field
// points to a component without SetText, so exactly two issues are due, in that order.
TEST_F(TextRaiser, TheCheckRefusesNoTextsAndLabelsThatTakeNoText) {
  auto& raiser = AddInactive<RandomTextEventRaiser>(scene, "bad");
  raiser.uiTextField = &scene.CreateObject("notALabel").AddComponent<RandomTextEventRaiser>();
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().TypeOf(raiser);
  ASSERT_TRUE(type && type->validate);
  Engine::LoadReport report;
  // This path is the prefix of the reported pointers; the validator appends the field's name.
  Engine::ValidationContext context(report, "scenes/Game.json", "/objects/0/components/0");
  type->validate(static_cast<const Engine::Object*>(&raiser), context);
  ASSERT_EQ(report.Count(), 2u);
  EXPECT_EQ(report.Issues()[0].pointer, "/objects/0/components/0/randomTexts");
  EXPECT_THAT(report.Issues()[1].message, HasSubstr("SetText"));
  EXPECT_EQ(report.Issues()[1].pointer, "/objects/0/components/0/uiTextField");
}

}  // namespace
