/*
 * Tests a burst of coins that starts at a collection point and flies to a counter on a canvas.
 * Activating a handler fills its pool with hidden children, AddCoins shows some of them and starts
 * their flights, and running frames carries them to the target and hides them again. The tests
 * watch this through the active children, the number of free coins and the list of flights, which
 * have to agree. Start offsets and flight times are random, so the fixture seeds the global
 * generator before anything else.
 */
#include "economy/currency_movement_handler.h"

#include <memory>
#include <set>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/type_registry.h"
#include "platform/assets/validator.h"
#include "platform/core/random.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/screen.h"
#include "support/runtime_fixture.h"

using AppAssets::Scripts::CurrencyMovementHandler;
using Engine::SceneObject;
using Engine::Vector3;

namespace {

// A canvas over the default 1080 x 1920 screen with the coin counter in its top-right corner
// and the handler below it; coins are small interface images.
class CoinBurst : public TestSupport::RuntimeTest {
protected:
  CoinBurst() {
    // A fixed seed keeps the offsets and flight times the same from run to run.
    Engine::Random::InitState(3);
    coin.Root().AddComponent<Engine::RectTransform>().sizeDelta = {40.0f, 40.0f};
    canvas = &scene.CreateObject("Canvas");
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::RectTransform>();
    SceneObject& counterObject = canvas->CreateChild("Counter");
    counter = &counterObject.AddComponent<Engine::RectTransform>();
    // With both anchors on one point the counter does not stretch with the canvas: sizeDelta is
    // its size, and anchoredPosition is measured from the top-right corner.
    counter->anchorMin = counter->anchorMax = {1.0f, 1.0f};
    counter->anchoredPosition = {-100.0f, -80.0f};
    counter->sizeDelta = {120.0f, 60.0f};
  }

  // With the default times the shortest and longest are equal, so a flight takes 0.65 s whatever
  // the random draw.
  CurrencyMovementHandler& AddHandler(int coins, float spread, float shortest = 0.65f, float longest = 0.65f) {
    SceneObject& object = canvas->CreateChild("Coins");
    // The pool is made from maxCoins and the template at activation, so the fields have to be
    // filled in while the object is inactive.
    object.SetActive(false);
    object.AddComponent<Engine::RectTransform>();
    auto& handler = object.AddComponent<CurrencyMovementHandler>();
    handler.animatedCoinTemplate = &coin;
    handler.target = counter;
    handler.maxCoins = coins;
    handler.spread = spread;
    handler.minAnimDuration = shortest;
    handler.maxAnimDuration = longest;
    object.SetActive(true);
    return handler;
  }

  // A coin in the pool is an inactive child and one in flight an active child, so the active flag
  // tells them apart. The pointers do not own the coins.
  std::vector<SceneObject*> Shown(const CurrencyMovementHandler& handler) const {
    std::vector<SceneObject*> shown;
    for (const auto& child : handler.GetSceneObject().Children()) {
      if (child->ActiveSelf()) shown.push_back(child.get());
    }
    return shown;
  }

  Engine::Template coin{"Coin"};
  SceneObject* canvas = nullptr;
  Engine::RectTransform* counter = nullptr;
};

TEST_F(CoinBurst, ThePoolIsMadeUpFrontAndTheTargetIsTheCounterOnScreen) {
  CurrencyMovementHandler& handler = AddHandler(5, 50.0f);
  EXPECT_EQ(CurrencyMovementHandler::Instance.Get(), &handler);
  // No frame has run yet, so the five coins were made during activation.
  EXPECT_EQ(handler.GetSceneObject().ChildCount(), 5u);
  EXPECT_EQ(handler.FreeCoins(), 5u);
  EXPECT_TRUE(Shown(handler).empty());
  // Top-right anchor (1080, 1920) moved by (-100, -80): the counter's centre.
  EXPECT_EQ(handler.TargetPosition(), Vector3(980.0f, 1840.0f, 0.0f));

  // The first handler still exists and still has its coins; just the shared Instance moves on.
  CurrencyMovementHandler& later = AddHandler(1, 0.0f);
  EXPECT_EQ(CurrencyMovementHandler::Instance.Get(), &later) << "the handler created last";
}

TEST_F(CoinBurst, AnEmptyPoolSkipsCoinsAndNothingIsEverMadeAfterwards) {
  CurrencyMovementHandler& handler = AddHandler(2, 50.0f);
  const Vector3 p{300.0f, 400.0f, 0.0f};
  // Three coins are asked for and two exist, so two fly and the third is dropped without an error.
  handler.AddCoins(p, 3);
  const std::vector<SceneObject*> shown = Shown(handler);
  ASSERT_EQ(shown.size(), 2u);
  for (SceneObject* c : shown) {
    const Vector3 at = c->GetTransform().Position();
    // The spread moves the start sideways by up to 50 either way; height and depth stay exactly
    // those of the collection point.
    EXPECT_LE(std::abs(at.x - p.x), 50.0f);
    EXPECT_EQ(at.y, p.y);
    EXPECT_EQ(at.z, p.z);
  }
  // Both coins are in the air, so this request finds the pool empty. It neither makes a coin nor
  // restarts one in flight.
  handler.AddCoins(p, 1);
  EXPECT_EQ(Shown(handler).size(), 2u);
  EXPECT_EQ(handler.GetSceneObject().ChildCount(), 2u);
  // Zero and negative counts start nothing, which the unchanged number of flights confirms.
  handler.AddCoins(p, 0);
  handler.AddCoins(p, -4);
  EXPECT_EQ(handler.Flights().Count(), 2u);
}

TEST_F(CoinBurst, WithoutSpreadEveryCoinStartsAtTheCollectionPointAndIsDrawnThere) {
  CurrencyMovementHandler& handler = AddHandler(4, 0.0f);
  const Vector3 p{540.0f, 700.0f, 0.0f};
  handler.AddCoins(p, 4);
  for (SceneObject* c : Shown(handler)) {
    EXPECT_EQ(c->GetTransform().Position(), p);
    // The position alone would not show an offset between a coin's transform and its picture, so
    // the centre of the drawn rectangle is checked as well. It is computed through the layout,
    // hence the small tolerance.
    const Engine::Rect drawn = c->GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(drawn.Center().x, p.x, 1e-3f);
    EXPECT_NEAR(drawn.Center().y, p.y, 1e-3f);
  }
}

TEST_F(CoinBurst, CoinsFlyToTheCounterAndGoBackToThePoolOnArrival) {
  CurrencyMovementHandler& handler = AddHandler(3, 20.0f, 0.5f, 0.5f);
  const Vector3 p{200.0f, 300.0f, 0.0f};
  handler.AddCoins(p, 3);
  EXPECT_EQ(handler.FreeCoins(), 0u);
  Frames(15);  // a quarter of a second: on the way, between start and counter
  for (SceneObject* c : Shown(handler)) {
    const Vector3 at = c->GetTransform().Position();
    EXPECT_GT(at.y, p.y);
    EXPECT_LT(at.y, handler.TargetPosition().y);
  }
  // Together with the first 15 this makes 31 frames, about 0.517 s at 60 frames a second: one
  // frame more than the 0.5 s flight needs, so rounding in the summed time does not matter.
  Frames(16);
  EXPECT_TRUE(Shown(handler).empty());
  EXPECT_EQ(handler.FreeCoins(), 3u);
  EXPECT_EQ(handler.Flights().Count(), 0u);
  // Coins back in the pool keep the place where they landed, so the hidden children still show
  // where each flight ended.
  for (const auto& c : handler.GetSceneObject().Children()) {
    EXPECT_EQ(c->GetTransform().Position(), handler.TargetPosition()) << "landed on the counter";
  }

  // The pool is reused, not used up.
  handler.AddCoins(p, 3);
  EXPECT_EQ(Shown(handler).size(), 3u);
  EXPECT_EQ(handler.GetSceneObject().ChildCount(), 3u);
}

TEST_F(CoinBurst, FlightTimesAreDrawnFromTheAuthoredRange) {
  CurrencyMovementHandler& handler = AddHandler(20, 50.0f, 0.3f, 0.9f);
  handler.AddCoins({500.0f, 500.0f, 0.0f}, 20);
  // A set keeps distinct values, so a size above one proves that the times are drawn per coin and
  // not once for the burst.
  std::set<float> durations;
  for (const auto& flight : handler.Flights().Flights()) {
    EXPECT_GE(flight.duration, 0.3f);
    EXPECT_LE(flight.duration, 0.9f);
    durations.insert(flight.duration);
  }
  EXPECT_GT(durations.size(), 1u);
  Frames(55);  // 0.92 s: every coin is back
  EXPECT_EQ(handler.FreeCoins(), 20u);
}

TEST_F(CoinBurst, TheSameSeedGivesTheSameBurst) {
  // Each call seeds again and makes a new handler with a full pool, so nothing carries over from
  // the first burst to the second. Start x and duration are collected because those are the two
  // values drawn at random.
  const auto burst = [this] {
    Engine::Random::InitState(11);
    CurrencyMovementHandler& handler = AddHandler(6, 50.0f, 0.2f, 0.8f);
    handler.AddCoins({400.0f, 400.0f, 0.0f}, 6);
    std::vector<float> drawn;
    for (const auto& flight : handler.Flights().Flights()) {
      drawn.push_back(flight.from.x);
      drawn.push_back(flight.duration);
    }
    return drawn;
  };
  EXPECT_EQ(burst(), burst());
}

// The counter's coin icon at its right end is the target: each coin ends centred on the icon,
// wherever the screen's size puts it, also when the size changes after the handler was made (a
// window resized, a phone turned round) and during a flight.
TEST_F(CoinBurst, CoinsLandOnTheCentreOfTheIconAtEveryScreenSize) {
  Engine::Screen::Scope screen;
  SceneObject& iconObject = counter->GetSceneObject().CreateChild("Icon");
  auto& icon = iconObject.AddComponent<Engine::RectTransform>();
  // The pivot sits on the icon's right edge, so its position and its centre are 20 apart. At 1080
  // x 1920 the counter's right edge is at 980, the icon's at 970 and the icon's centre at (950,
  // 1810); a coin sent to the pivot would end at x 970.
  icon.anchorMin = icon.anchorMax = icon.pivot = {1.0f, 0.5f};
  icon.anchoredPosition = {-10.0f, 0.0f};
  icon.sizeDelta = {40.0f, 40.0f};
  counter->pivot = {1.0f, 1.0f};
  CurrencyMovementHandler& handler = AddHandler(2, 0.0f, 0.5f, 0.5f);
  // Replaced after activation, so the handler has to read its target later than when it made the
  // pool.
  handler.target = &icon;

  // A size change takes its new size from the following row, so the last row must keep -1. In the
  // third case the screen goes from 1280 x 720 to 360 x 900 at frame 10 of the flight.
  const struct {
    int width, height;
    int changeAt;  // frame of the flight at which the screen takes the next case's size; -1: none
  } cases[] = {{1080, 1920, -1}, {540, 960, -1}, {1280, 720, 10}, {360, 900, -1}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    Engine::Screen::SetSize(c.width, c.height);
    handler.AddCoins({100.0f, 100.0f, 0.0f}, 1);
    ASSERT_EQ(Shown(handler).size(), 1u);
    // Taken while the coin is still active, because Shown no longer lists it after landing. The
    // pool keeps the object, so the reference stays good.
    SceneObject& flying = *Shown(handler).front();
    for (int frame = 0; frame < 31; ++frame) {
      if (frame == c.changeAt) Engine::Screen::SetSize(cases[i + 1].width, cases[i + 1].height);
      Frames(1);
    }
    ASSERT_EQ(handler.FreeCoins(), 2u);
    // Read after the landing, so in the case with a size change this is the icon's place on the
    // new screen.
    const Engine::Vector2 centre = icon.ScreenRect().Center();
    EXPECT_EQ(handler.TargetPosition(), Vector3(centre.x, centre.y, 0.0f));
    const Engine::Rect drawn = flying.GetComponent<Engine::RectTransform>()->ScreenRect();
    EXPECT_NEAR(drawn.Center().x, centre.x, 1e-3f);
    EXPECT_NEAR(drawn.Center().y, centre.y, 1e-3f);
  }
}

TEST_F(CoinBurst, ACoinDestroyedInFlightEndsItsFlight) {
  CurrencyMovementHandler& handler = AddHandler(2, 0.0f);
  handler.AddCoins({100.0f, 100.0f, 0.0f}, 2);
  // A destroyed coin does not return to the pool. Of the two, one flight ends early and the other
  // lands, which leaves one free coin.
  runtime.Destroy(*Shown(handler).front());
  // 60 frames are a full second, well past the default flight of 0.65 s.
  Frames(60);
  EXPECT_EQ(handler.Flights().Count(), 0u);
  EXPECT_EQ(handler.FreeCoins(), 1u);
}

TEST(CoinBurstChecks, TheValidatorWantsFlightTimesWithinASecondAndTheTemplateAndTarget) {
  // Stands alone without a scene. The template and target stay unset, and the three values below
  // are out of range, which makes five faults in five fields.
  CurrencyMovementHandler handler;
  handler.minAnimDuration = -0.1f;
  handler.maxAnimDuration = 1.5f;
  handler.maxCoins = -1;
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find("CurrencyMovementHandler");
  ASSERT_NE(type, nullptr);
  Engine::LoadReport report;
  // The pointer given here is the prefix of the reported ones, as if the handler were the first
  // component of the fourth object in a scene.
  Engine::ValidationContext context(report, "assets/scenes/Game.json", "/objects/3/components/0");
  Engine::CheckInstance(*type, static_cast<const Engine::Object*>(&handler), context);
  std::vector<std::string> pointers;
  for (const auto& issue : report.Issues()) pointers.push_back(issue.pointer);
  // The order of the issues is left open; an additional or a lacking one fails.
  EXPECT_THAT(pointers, ::testing::UnorderedElementsAre(
                            "/objects/3/components/0/animatedCoinTemplate", "/objects/3/components/0/target",
                            "/objects/3/components/0/minAnimDuration", "/objects/3/components/0/maxAnimDuration",
                            "/objects/3/components/0/maxCoins"));
}

}  // namespace
