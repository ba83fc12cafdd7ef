/*
 * Tests how the player's thrower turns touches into throws. A finger-up compares the swipe with
 * the screen vector to the target, stores the resulting direction and force, and sets the
 * animator's throw trigger. The card leaves the hand in a separate step, StartThrow, which the
 * tests call themselves, and a new card follows one second of game time later. The target is
 * looked up at set-up and again at each level-loaded raise, and without one a finger-up does
 * nothing. Most tests therefore make a thrower, load a target, swipe, and then read the thrower's
 * state or the traced throws.
 */
#include "duel/card_thrower.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "thrower_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

// Thrower and targets are placed at this one distance from the camera, so the gap between them on
// the screen is the number of pixels a test asks for.
constexpr float kDepth = 20.0f;
const Engine::Vector2 kThrowerOnScreen{540.0f, 400.0f};

class PlayerThrower : public ThrowerTest::Stage {
protected:
  Engine::Vector3 WorldAt(Engine::Vector2 screen) const { return camera->ScreenToWorldPoint({screen.x, screen.y, kDepth}); }

  // The player's side with its thrower on the character's object, set up by one frame.
  CardThrower& MakeThrower() {
    Character& player = MakeSide(CharacterType::Player, WorldAt(kThrowerOnScreen));
    CardThrower& made = player.GetSceneObject().AddComponent<CardThrower>();
    made.gameConfigs = &configs;
    made.hand = &HandOf(player);
    made.cardSpawner = player.GetComponent<CardSpawner>();
    made.animationHandler = player.GetComponent<CharacterAnimationHandler>();
    made.character = &player;
    made.onLevelLoaded = &levelLoaded;
    // The fields are filled in after the component is added, so they must all be set before this
    // frame runs the set-up that uses them.
    Frames(1);
    return made;
  }
  // A base part this many pixels above the thrower on the screen, and the level-loaded raise.
  KnifeSliceableAsync& LoadTargetAbove(float pixels) {
    // The part has to exist before the raise, since the raise is when the thrower looks for its
    // target. With 800 pixels it appears at (540, 1200).
    KnifeSliceableAsync& base = MakePart("Base", WorldAt(kThrowerOnScreen + Engine::Vector2(0.0f, pixels)), true);
    levelLoaded.Raise();
    return base;
  }
  // Queues both ends of the swipe and handles them in a single frame, so a test never sees the
  // state between finger-down and finger-up.
  void Swipe(Engine::Vector2 from, Engine::Vector2 to) {
    Engine::Input::Current().QueueFingerDown(from);
    Engine::Input::Current().QueueFingerUp(to);
    Frames(1);
  }
  // Tells whether a finger-up was accepted. The trigger stays set until something resets it, so a
  // test that swipes twice must clear it in between.
  static bool ThrowRequested(const CardThrower& thrower) {
    return thrower.GetComponent<Engine::Animator>()->IsTriggerSet(CharacterAnimationHandler::ThrowTrigger);
  }
  static void ExpectNear(const Engine::Vector3& actual, const Engine::Vector3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
  }
};

// A throw is direct when the distance between the two vectors is below 500, with 500 itself
// excluded. From (0, -800), the direction (0, -300) is exactly 500 away and fails, as does (300,
// -400), being the long side of a 300-400-500 triangle. With 299 sideways the distance is about
// 499.4, which passes.
TEST(AimAssist, ASwipeWithinLessThan500PixelsOfTheTargetVectorIsDirect) {
  const Engine::Vector2 target{0.0f, -800.0f};  // the target 800 pixels straight above the thrower
  const struct {
    Engine::Vector2 direction;  // finger-down minus finger-up
    bool direct;
  } cases[] = {
      {{0.0f, -800.0f}, true},    {{0.0f, -300.0f}, false},    {{0.0f, -300.01f}, true},
      {{0.0f, -1300.0f}, false},  {{0.0f, -1299.99f}, true},   {{300.0f, -400.0f}, false},
      {{299.0f, -400.0f}, true},  {{0.0f, 0.0f}, false},       {{0.0f, 800.0f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.direction.x) + ", " + std::to_string(c.direction.y));
    EXPECT_EQ(CardThrower::IsDirectThrow(target, c.direction), c.direct);
  }
  EXPECT_TRUE(CardThrower::IsDirectThrow({0.0f, -499.0f}, {0.0f, 0.0f})) << "a tap with the target close by";
}

// The threshold is in pixels of the 1920-pixel-tall reference screen, scaled by the screen's height.
TEST(AimAssist, TheThresholdScalesWithTheScreensHeight) {
  // The limit is 500 * height / 1920: 250 pixels on a 960-tall screen and about 833 on a 3200-tall
  // one. Target and direction share their y value, so the sideways part is the whole distance: 200
  // passes and 260 fails on the small screen, 666 passes and 840 fails on the tall one.
  const struct {
    float height;
    Engine::Vector2 target, direction;
    bool direct;
  } cases[] = {
      {1920.0f, {0.0f, -800.0f}, {400.0f, -800.0f}, true},   {960.0f, {0.0f, -400.0f}, {200.0f, -400.0f}, true},
      {960.0f, {0.0f, -400.0f}, {260.0f, -400.0f}, false},  {960.0f, {0.0f, -400.0f}, {400.0f, -400.0f}, false},
      {3200.0f, {0.0f, -1333.0f}, {666.0f, -1333.0f}, true}, {3200.0f, {0.0f, -1333.0f}, {840.0f, -1333.0f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.height) + " tall, " + std::to_string(c.direction.x) + " sideways");
    EXPECT_EQ(CardThrower::IsDirectThrow(c.target, c.direction, c.height), c.direct);
  }
}

TEST_F(PlayerThrower, TheReleaseThrowsStraightAtTheTargetOrWithTheSwipesForce) {
  // For a target 800 above, a swipe of 320 up misses the target vector by 480 and is direct, while
  // 280 or 1320 misses by 520 and throws with force. The swipe (60, 300) misses by about 503.6,
  // and its force is (120, 300, 50): x doubled, y kept, z fixed. A tap is direct when the target
  // is 450 away.
  const struct {
    float targetAbove;
    Engine::Vector2 swipe;  // finger-up minus finger-down
    const char* type;
    Engine::Vector3 force;  // for force throws
  } cases[] = {
      {800.0f, {0.0f, 800.0f}, "direct", {}},
      {800.0f, {-150.0f, 1200.0f}, "direct", {}},
      {800.0f, {0.0f, 320.0f}, "direct", {}},
      {800.0f, {0.0f, 280.0f}, "force", {0.0f, 280.0f, 50.0f}},
      {800.0f, {0.0f, 1320.0f}, "force", {0.0f, 1320.0f, 50.0f}},
      {800.0f, {60.0f, 300.0f}, "force", {120.0f, 300.0f, 50.0f}},
      {800.0f, {0.0f, -400.0f}, "force", {0.0f, -400.0f, 50.0f}},
      {800.0f, {0.0f, 0.0f}, "force", {0.0f, 0.0f, 50.0f}},
      {450.0f, {0.0f, 0.0f}, "direct", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.targetAbove) + " above, swipe " + std::to_string(c.swipe.x) + ", " +
                 std::to_string(c.swipe.y));
    CardThrower& thrower = MakeThrower();
    KnifeSliceableAsync& base = LoadTargetAbove(c.targetAbove);
    const Engine::Vector2 from{100.0f, 200.0f};
    Swipe(from, from + c.swipe);
    EXPECT_TRUE(ThrowRequested(thrower));
    // Taken before StartThrow, which empties the thrower's hand and leaves CurrentCard null.
    Card* card = thrower.CurrentCard();
    ASSERT_NE(card, nullptr);
    thrower.StartThrow();
    const std::vector<std::string> throws = Throws();
    ASSERT_THAT(throws, SizeIs(1));
    EXPECT_THAT(throws[0], HasSubstr(std::string("\"owner\":\"Player\",\"type\":\"") + c.type + "\""));
    if (std::string(c.type) == "force") {
      ExpectNear(thrower.ForceVector(), c.force);
    } else {
      // Measured from the thrower, not from the hand the card leaves.
      ExpectNear(card->Rigidbody()->Velocity(),
                 (base.GetTransform().Position() - thrower.GetTransform().Position()) * 2.0f);
    }
    EXPECT_EQ(card->GetSceneObject().Parent(), nullptr) << "the card leaves the hand";
    // Clears the way for the next case: its trace must hold one throw, and its lookup must not
    // find this case's base part. The frame lets the destruction take effect.
    traceOut.str("");
    Engine::Destroy(thrower.GetSceneObject());
    Engine::Destroy(base.GetSceneObject());
    Frames(1);
  }
}

TEST_F(PlayerThrower, AFingerUpBeforeALevelHasLoadedThrowsNothingAndChangesNothing) {
  CardThrower& thrower = MakeThrower();
  // There is no base part in the scene yet, so the set-up has found nothing to aim at.
  EXPECT_EQ(thrower.Target(), nullptr);
  Swipe({100.0f, 200.0f}, {160.0f, 500.0f});
  EXPECT_FALSE(ThrowRequested(thrower));
  EXPECT_EQ(thrower.StartPos(), Engine::Vector2(100.0f, 200.0f)) << "the finger-down is still noted";
  EXPECT_EQ(thrower.EndPos(), Engine::Vector2(0.0f));
  EXPECT_EQ(thrower.Direction(), Engine::Vector2(0.0f));
  EXPECT_EQ(thrower.ForceVector(), Engine::Vector3(0.0f));
  // Two seconds, to show that the ignored finger-up doesn't lead to a late throw either.
  Frames(120);
  EXPECT_THAT(Throws(), IsEmpty());

  LoadTargetAbove(800.0f);
  Swipe({100.0f, 200.0f}, {160.0f, 500.0f});
  EXPECT_TRUE(ThrowRequested(thrower));
  EXPECT_EQ(thrower.EndPos(), Engine::Vector2(160.0f, 500.0f));
}

TEST_F(PlayerThrower, AFingerUpWhileTheCharacterWalksIsIgnoredEntirely) {
  CardThrower& thrower = MakeThrower();
  LoadTargetAbove(800.0f);
  Swipe({100.0f, 200.0f}, {160.0f, 500.0f});
  // Clears the trigger of the first, accepted swipe, so that the check below speaks for the second
  // one alone.
  thrower.GetComponent<Engine::Animator>()->ResetTrigger(CharacterAnimationHandler::ThrowTrigger);
  // A hit sends the character walking to its next line, and during that walk a finger-up is
  // refused.
  thrower.GetComponent<Character>()->OnHitTarget();
  Swipe({0.0f, 0.0f}, {500.0f, 900.0f});
  EXPECT_FALSE(ThrowRequested(thrower));
  EXPECT_EQ(thrower.EndPos(), Engine::Vector2(160.0f, 500.0f));
  // Still the first swipe, start minus end: (100 - 160, 200 - 500) = (-60, -300). The second one
  // would have given (-500, -900).
  EXPECT_EQ(thrower.Direction(), Engine::Vector2(-60.0f, -300.0f));
  ExpectNear(thrower.ForceVector(), {120.0f, 300.0f, 50.0f});
  Frames(60);
  Swipe({0.0f, 0.0f}, {0.0f, 10.0f});
  EXPECT_TRUE(ThrowRequested(thrower)) << "the walk is over";
}

TEST_F(PlayerThrower, EachLevelLoadAimsAtTheFirstActiveBasePartInLookupOrder) {
  CardThrower& thrower = MakeThrower();
  // Comes first in the scene but isn't a base part, so the lookup must pass over it, as it must
  // over the inactive base made next.
  MakePart("Bottle", WorldAt({540.0f, 900.0f}), false);
  KnifeSliceableAsync& hidden = MakePart("HiddenBase", WorldAt({540.0f, 1000.0f}), true);
  hidden.GetSceneObject().SetActive(false);
  KnifeSliceableAsync& first = MakePart("FirstBase", WorldAt({540.0f, 1100.0f}), true);
  KnifeSliceableAsync& second = MakePart("SecondBase", WorldAt({540.0f, 1200.0f}), true);
  EXPECT_EQ(thrower.Target(), nullptr) << "parts that came after the set-up wait for the next raise";
  levelLoaded.Raise();
  EXPECT_EQ(thrower.Target(), &first);
  Engine::Destroy(first.GetSceneObject());
  Frames(1);
  levelLoaded.Raise();
  EXPECT_EQ(thrower.Target(), &second);
}

TEST_F(PlayerThrower, AThrowerSwitchedOnAfterALevelLoadAimsAtItsBasePartAtOnce) {
  // The raise happens before the thrower exists, so the target can only come from the lookup in
  // its own set-up.
  KnifeSliceableAsync& base = LoadTargetAbove(800.0f);
  CardThrower& thrower = MakeThrower();
  EXPECT_EQ(thrower.Target(), &base);
  Swipe({540.0f, 400.0f}, {540.0f, 1200.0f});
  EXPECT_TRUE(ThrowRequested(thrower));
}

TEST_F(PlayerThrower, EachReleaseBringsANewCardOneSecondOfGameTimeLater) {
  // At half speed a second of game time takes 120 frames. The count runs from the first
  // StartThrow: 60 + 59 frames are one short, and the next one brings the card.
  runtime.GetClock().timeScale = 0.5;
  CardThrower& thrower = MakeThrower();
  LoadTargetAbove(800.0f);
  Swipe({540.0f, 400.0f}, {540.0f, 1200.0f});
  Card* first = thrower.CurrentCard();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Owner(), thrower.GetComponent<Character>());
  thrower.StartThrow();
  EXPECT_EQ(thrower.CurrentCard(), nullptr) << "the hand is empty once the card has left it";
  Frames(60);
  const Engine::Vector3 flying = first->GetTransform().Position();
  const Engine::Vector3 velocity = first->Rigidbody()->Velocity();
  // Comes halfway through the wait. It must neither restart the delay, which would put off the new
  // card by 60 frames, nor start a second one, which the last 120 frames would reveal.
  thrower.StartThrow();
  EXPECT_THAT(Throws(), SizeIs(1)) << "a second release before the respawn has no card to throw";
  EXPECT_EQ(first->GetTransform().Position(), flying);
  EXPECT_EQ(first->Rigidbody()->Velocity(), velocity) << "the thrown card is left to its flight";
  Frames(59);
  EXPECT_EQ(thrower.CurrentCard(), nullptr) << "one second of game time is two seconds at half speed";
  Frames(1);
  Card* second = thrower.CurrentCard();
  EXPECT_NE(second, first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetSceneObject().Parent(), &HandOf(*thrower.GetComponent<Character>()).GetSceneObject());
  Frames(120);
  EXPECT_EQ(thrower.CurrentCard(), second) << "the empty release brought no extra card";
}

TEST_F(PlayerThrower, TheTwoSidesCardLayersIgnoreEachOther) {
  // Checked before any thrower exists, to show that it is the thrower's set-up that makes the two
  // layers ignore each other. Cards within layer 6 still collide.
  EXPECT_FALSE(Engine::Physics::GetIgnoreLayerCollision(CardThrower::PlayerCardLayer, CardThrower::AICardLayer));
  MakeThrower();
  EXPECT_TRUE(Engine::Physics::GetIgnoreLayerCollision(6, 7));
  EXPECT_FALSE(Engine::Physics::GetIgnoreLayerCollision(6, 6));
}

TEST_F(PlayerThrower, ADisabledThrowerStaysDeafToTouchesForTheRestOfItsLife) {
  CardThrower& thrower = MakeThrower();
  // With a target loaded, a missing one can't be the reason why the swipe is ignored.
  LoadTargetAbove(800.0f);
  thrower.SetEnabled(false);
  thrower.SetEnabled(true);
  Frames(1);
  Swipe({100.0f, 200.0f}, {160.0f, 500.0f});
  EXPECT_FALSE(ThrowRequested(thrower));
  // Even the finger-down goes unnoticed, unlike before a level load, where the start position is
  // still stored.
  EXPECT_EQ(thrower.StartPos(), Engine::Vector2(0.0f));
}

}  // namespace

namespace {

TEST_F(PlayerThrower, AThrowerRemovedFromItsObjectHearsNothingMore) {
  CardThrower& thrower = MakeThrower();
  LoadTargetAbove(800.0f);
  // Kept because the thrower can't be used once it is destroyed, while its object and the animator
  // on it live on.
  Engine::SceneObject& object = thrower.GetSceneObject();
  thrower.StartThrow();
  Engine::Destroy(thrower);
  // Runs past the one-second delay that StartThrow began, so the respawn falls due after the
  // thrower is gone. The raise and the swipe that follow try the other two ways it could still be
  // called.
  Frames(61);
  levelLoaded.Raise();
  Swipe({100.0f, 200.0f}, {160.0f, 500.0f});
  EXPECT_FALSE(object.GetComponent<Engine::Animator>()->IsTriggerSet(CharacterAnimationHandler::ThrowTrigger));
}

}  // namespace
