/*
 * Drives an opponent's card thrower frame by frame and checks when it asks for the throw
 * animation, where it aims and when it falls silent. The fixture wires up the thrower and the
 * manager starts and ends the session. The tests stand in for the animation: they wait for its
 * trigger, then call StartThrow themselves to release the card, and read the aim back from the
 * card's velocity. Times are turned into frame counts at 60 frames a second. Tests that loop over
 * cases share one scene, so each pass has to destroy its thrower before the next one builds its
 * own.
 */
#include "duel/ai_card_thrower.h"

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/object_slicer_sample.h"
#include "levels/game_level_system.h"
#include "platform/core/random.h"
#include "thrower_fixture.h"

using GameAssets::Scripts::Level::GameLevel;
using GameAssets::Scripts::Level::GameLevelSystem;
using ::testing::IsEmpty;
using ::testing::SizeIs;

namespace {

const Engine::Vector3 kOpponentAt{0.0f, 0.0f, 80.0f};

class OpponentThrower : public ThrowerTest::Stage {
protected:
  OpponentThrower() {
    level.aiThrowInterval = 0.5f;
    // The entry refers to the fixture's own level, so a test changes the thrower's settings by
    // writing to that level before it makes the thrower.
    levels.levels.push_back({{&level}});
  }

  // Sets the references by hand on a side built by MakeSide, and only then runs a frame, so the
  // thrower is wired before its first frame and ready when the test starts the session. The scene
  // object owns the component; destroying that object removes it.
  AICardThrower& MakeThrower() {
    Character& opponent = MakeSide(CharacterType::AI, kOpponentAt);
    AICardThrower& made = opponent.GetSceneObject().AddComponent<AICardThrower>();
    made.gameConfigs = Engine::Ref<GameAssets::Scripts::GameConfigs>(&configs);
    made.hand = &HandOf(opponent);
    made.cardSpawner = opponent.GetComponent<CardSpawner>();
    made.onGameStart = &started;
    made.onGameEnded = &ended;
    made.animationHandler = opponent.GetComponent<CharacterAnimationHandler>();
    made.gameLevelSystem = &levels;
    made.character = &opponent;
    Frames(1);
    return made;
  }
  ObjectSlicerSample& MakeTargetPart(const std::string& name, const Engine::Vector3& position) {
    Engine::SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object.AddComponent<ObjectSlicerSample>();
  }
  Engine::Animator& AnimatorOf(const AICardThrower& thrower) { return *thrower.GetComponent<Engine::Animator>(); }
  // Only looks at the trigger and leaves it set, unlike FramesUntilThrowRequested, so it suits
  // checks that nothing was requested.
  bool ThrowRequested(const AICardThrower& thrower) {
    return AnimatorOf(thrower).IsTriggerSet(CharacterAnimationHandler::ThrowTrigger);
  }
  // Frames until the throw animation is requested (consuming the request), at most `limit`.
  int FramesUntilThrowRequested(AICardThrower& thrower, int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      Frames(1);
      // Consuming matters: a trigger left set would make the next call return 1 at once for the
      // old request.
      if (AnimatorOf(thrower).ConsumeTrigger(CharacterAnimationHandler::ThrowTrigger)) return frame;
    }
    // Frames are counted from 1, so callers that assert a result above 0 catch a timeout.
    return -1;
  }
  // The point the card was aimed at: where it gets in 0.5 s from the thrower's position.
  static Engine::Vector3 AimedPoint(const Card& card) { return kOpponentAt + card.Rigidbody()->Velocity() * 0.5f; }

  GameLevel level{"Level1"};
  GameLevelSystem levels{"GameLevelSystem"};
};

TEST_F(OpponentThrower, TheFirstThrowAnimationStartsTheRandomDelayPlusTheIntervalAfterTheStart) {
  for (const std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    // Seeding comes before the thrower is made, because its first delay has been drawn by the time
    // MakeThrower returns.
    Engine::Random::InitState(seed);
    AICardThrower& thrower = MakeThrower();
    ObjectSlicerSample& part = MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
    const double delay = thrower.FirstThrowDelay();
    EXPECT_GE(delay, 0.1);
    EXPECT_LE(delay, 3.1);
    // These idle frames also show that the delay counts from the session's start, not from the
    // thrower's creation.
    Frames(30);
    EXPECT_FALSE(ThrowRequested(thrower)) << "nothing before the session starts";
    manager.StartGame();
    ASSERT_THAT(thrower.CutableObjects(), SizeIs(1)) << "collected at once";
    const int frames = FramesUntilThrowRequested(thrower, 300);
    // A delay of 1.3 s gives (1.3 + 0.5) * 60 = 108 frames. The longest, 3.1 s, gives 216, well
    // within the limit of 300.
    const double expected = (delay + level.aiThrowInterval) * 60.0;
    EXPECT_NEAR(frames, expected, 2.0);
    EXPECT_EQ(thrower.Target(), &part.GetTransform());
    Engine::Destroy(thrower.GetSceneObject());
    // A part left behind would be collected by the next seed's thrower, which expects exactly one.
    Engine::Destroy(part.GetSceneObject());
    Frames(1);
  }
}

TEST_F(OpponentThrower, TheCycleGoesOnAfterEachReleaseWithOneSecondAndARandomPause) {
  AICardThrower& thrower = MakeThrower();
  MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
  manager.StartGame();
  ASSERT_GT(FramesUntilThrowRequested(thrower, 300), 0);
  Card* first = thrower.CurrentCard();
  thrower.StartThrow();
  EXPECT_EQ(first->GetSceneObject().Parent(), nullptr);
  // 1 s, then a pause of 0.1 to 3.1 s, then the next card and the interval before the animation.
  const int frames = FramesUntilThrowRequested(thrower, 600);
  // The bounds are 96 - 2 = 94 and 276 + 2 = 278 frames. A timeout returns -1 and fails the lower
  // one.
  EXPECT_GE(frames, (1.0 + 0.1 + level.aiThrowInterval) * 60.0 - 2.0);
  EXPECT_LE(frames, (1.0 + 3.1 + level.aiThrowInterval) * 60.0 + 2.0);
  EXPECT_NE(thrower.CurrentCard(), first) << "a new card came before the next throw animation";
}

TEST_F(OpponentThrower, ScatteredAimStaysWithinTheLevelsRangeInXAndYOnly) {
  for (const float scatter : {0.0f, 5.0f}) {
    SCOPED_TRACE(scatter);
    level.aiRandomThrowValue = scatter;
    AICardThrower& thrower = MakeThrower();
    ObjectSlicerSample& part = MakeTargetPart("Bottle", {2.0f, 3.0f, 40.0f});
    manager.StartGame();
    // Starts inverted, low above and high below any real aim, so the first throw sets both. The
    // minimum and maximum are taken per component.
    Engine::Vector3 low{1e9f}, high{-1e9f};
    for (int cycle = 0; cycle < 25; ++cycle) {
      ASSERT_GT(FramesUntilThrowRequested(thrower, 600), 0);
      Card* card = thrower.CurrentCard();
      thrower.StartThrow();
      const Engine::Vector3 aimed = AimedPoint(*card);
      low = glm::min(low, aimed);
      high = glm::max(high, aimed);
    }
    // With a scatter of 5 around the part at (2, 3, 40), x may run from -3 to 7 and y from -2 to
    // 8, while z stays 40. With 0 the aim is the part itself.
    EXPECT_GE(low.x, 2.0f - scatter - 1e-3f);
    EXPECT_LE(high.x, 2.0f + scatter + 1e-3f);
    EXPECT_GE(low.y, 3.0f - scatter - 1e-3f);
    EXPECT_LE(high.y, 3.0f + scatter + 1e-3f);
    EXPECT_NEAR(low.z, 40.0f, 1e-3f);
    EXPECT_NEAR(high.z, 40.0f, 1e-3f);
    if (scatter > 0.0f) {
      // The possible range is twice the scatter wide, so the extremes of 25 throws must lie more
      // than 5 apart out of 10.
      EXPECT_GT(high.x - low.x, scatter) << "the draws spread over the range";
      EXPECT_GT(high.y - low.y, scatter);
    }
    manager.WinGame();
    Engine::Destroy(thrower.GetSceneObject());
    Engine::Destroy(part.GetSceneObject());
    Frames(1);
  }
}

// The card takes half a second to get where it was aimed, so a moving part is aimed at where it
// will be by then; a still one where it is.
TEST_F(OpponentThrower, AMovingPartIsLedByWhereItWillBeAsTheCardArrives) {
  // Without scatter the only offset from the part is the lead.
  level.aiRandomThrowValue = 0.0f;
  for (const float speed : {0.0f, 4.0f, -6.0f}) {
    SCOPED_TRACE(speed);
    AICardThrower& thrower = MakeThrower();
    ObjectSlicerSample& part = MakeTargetPart("Board", {2.0f, 3.0f, 40.0f});
    manager.StartGame();
    bool requested = false;
    // FramesUntilThrowRequested cannot be used here, since the part has to move before each frame.
    for (int frame = 0; frame < 600 && !requested; ++frame) {
      part.GetTransform().Translate({speed / 60.0f, 0.0f, 0.0f});
      Frames(1);
      requested = AnimatorOf(thrower).ConsumeTrigger(CharacterAnimationHandler::ThrowTrigger);
    }
    ASSERT_TRUE(requested);
    Card* card = thrower.CurrentCard();
    thrower.StartThrow();
    const Engine::Vector3 aimed = AimedPoint(*card);
    // No frame runs between the request and the release, so the part is still where it was when
    // the card left. At speed 4 the aim must lie 2 units ahead of it in x, at -6 three units the
    // other way.
    EXPECT_NEAR(aimed.x, part.GetTransform().Position().x + speed * 0.5f, 1e-2f);
    EXPECT_NEAR(aimed.y, 3.0f, 1e-3f);
    EXPECT_NEAR(aimed.z, 40.0f, 1e-3f);
    manager.WinGame();
    Engine::Destroy(thrower.GetSceneObject());
    Engine::Destroy(part.GetSceneObject());
    Frames(1);
  }
}

TEST_F(OpponentThrower, TheSameSeedPlaysTheSameDelaysTargetsAndAims) {
  std::vector<std::vector<float>> runs;
  for (const std::uint64_t seed : {7u, 7u, 8u}) {
    Engine::Random::InitState(seed);
    AICardThrower& thrower = MakeThrower();
    std::vector<ObjectSlicerSample*> parts;
    // Different x positions let the recorded x of the target tell which part was chosen.
    for (int i = 0; i < 4; ++i) parts.push_back(&MakeTargetPart("Part", {float(i), 1.0f, 40.0f}));
    manager.StartGame();
    std::vector<float> run{static_cast<float>(thrower.FirstThrowDelay())};
    for (int cycle = 0; cycle < 5; ++cycle) {
      run.push_back(static_cast<float>(FramesUntilThrowRequested(thrower, 600)));
      run.push_back(thrower.Target()->Position().x);
      Card* card = thrower.CurrentCard();
      thrower.StartThrow();
      run.push_back(AimedPoint(*card).x);
      run.push_back(AimedPoint(*card).y);
    }
    runs.push_back(run);
    manager.WinGame();
    Engine::Destroy(thrower.GetSceneObject());
    for (ObjectSlicerSample* part : parts) Engine::Destroy(part->GetSceneObject());
    Frames(1);
  }
  // Exact equality of floats is intended: the same seed must repeat the same 21 values, one delay
  // and four numbers for each of five throws.
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_NE(runs[0], runs[2]);
}

TEST_F(OpponentThrower, TheSessionsEndSilencesTheCycleWhereverItIs) {
  enum class EndAt { FirstDelay, Interval, AnimationBeforeRelease, PauseAfterRelease };
  for (const EndAt at : {EndAt::FirstDelay, EndAt::Interval, EndAt::AnimationBeforeRelease, EndAt::PauseAfterRelease}) {
    SCOPED_TRACE(static_cast<int>(at));
    AICardThrower& thrower = MakeThrower();
    MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
    manager.StartGame();
    Card* inHand = thrower.CurrentCard();
    if (at == EndAt::Interval) {
      // Steps just past the first delay: at 1.3 s that is 80 frames, while the animation is due at
      // about 108.
      Frames(static_cast<int>(std::ceil(thrower.FirstThrowDelay() * 60.0)) + 2);
      ASSERT_FALSE(ThrowRequested(thrower)) << "inside the 0.5 s interval";
    } else if (at != EndAt::FirstDelay) {
      ASSERT_GT(FramesUntilThrowRequested(thrower, 300), 0);
      if (at == EndAt::PauseAfterRelease) thrower.StartThrow();
    }
    manager.LoseGame();
    EXPECT_TRUE(thrower.IsSilent());
    if (at == EndAt::AnimationBeforeRelease) {
      // The release comes from an animation already playing, so it can arrive after the session
      // has ended.
      thrower.StartThrow();
      EXPECT_THAT(Throws(), SizeIs(1)) << "a release that was on its way still throws";
    }
    // Counted after the late release above, so that only throws made from here on would show.
    const std::size_t throws = Throws().size();
    // 400 frames outlast the longest wait in the cycle, 1 + 3.1 + 0.5 s or 276 frames.
    Frames(400);
    EXPECT_FALSE(ThrowRequested(thrower));
    EXPECT_EQ(Throws().size(), throws);
    // The thrower goes on naming a released card until it gets a new one, so this also holds when
    // the end comes after the release.
    EXPECT_EQ(thrower.CurrentCard(), inHand) << "no new card after the end";
    manager.StartGame();
    Frames(400);
    EXPECT_FALSE(ThrowRequested(thrower)) << "a second start in the same scene stays silent";
    traceOut.str("");
    Engine::Destroy(thrower.GetSceneObject());
    Frames(1);
  }
}

TEST_F(OpponentThrower, TwoStartsInOneSessionRunTwoCycles) {
  AICardThrower& thrower = MakeThrower();
  MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
  manager.StartGame();
  // The earliest request comes (0.1 + 0.5) * 60 = 36 frames after a start, so none falls into
  // these 30.
  Frames(30);
  manager.StartGame();
  ASSERT_GT(FramesUntilThrowRequested(thrower, 300), 0);
  thrower.StartThrow();
  const int second = FramesUntilThrowRequested(thrower, 300);
  ASSERT_GT(second, 0);
  // Both cycles wait the same first delay, so their requests keep the 30 frames between the
  // starts. The first cycle's own next request would take at least 96 frames.
  EXPECT_NEAR(second, 30, 2) << "the second start's request, half a second after the first";
  thrower.StartThrow();
  EXPECT_THAT(Throws(), SizeIs(2));
}

TEST_F(OpponentThrower, ADisabledThrowerStopsForGood) {
  AICardThrower& thrower = MakeThrower();
  MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
  manager.StartGame();
  thrower.SetEnabled(false);
  // No frame runs while the thrower is disabled: disabling alone cancels the cycle, and enabling
  // it again does not resume it.
  thrower.SetEnabled(true);
  Frames(400);
  EXPECT_FALSE(ThrowRequested(thrower));
}

TEST_F(OpponentThrower, WithoutAGameLevelOrATargetPartTheOpponentStaysSilent) {
  for (const bool withLevel : {false, true}) {
    SCOPED_TRACE(withLevel ? "a GameLevel but no target part" : "a plain Level entry");
    BraskFramework::Game::LevelSystem::Level plain{"Plain"};
    // Replaces the fixture's entry. The plain level lives only for this pass, and the next pass
    // sets the entry anew before making its thrower.
    levels.levels = {{{withLevel ? static_cast<BraskFramework::Game::LevelSystem::Level*>(&level) : &plain}}};
    AICardThrower& thrower = MakeThrower();
    ObjectSlicerSample* part = withLevel ? nullptr : &MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
    // Only an entry that is a GameLevel counts as the current level; a plain one gives null.
    EXPECT_EQ(thrower.CurrentLevel() != nullptr, withLevel);
    manager.StartGame();
    Frames(400);
    EXPECT_FALSE(ThrowRequested(thrower));
    // Even a release called directly must throw nothing when no cycle has run.
    thrower.StartThrow();
    EXPECT_THAT(Throws(), IsEmpty());
    Engine::Destroy(thrower.GetSceneObject());
    if (part) Engine::Destroy(part->GetSceneObject());
    Frames(1);
  }
}

}  // namespace

namespace {

// Its timers and session subscriptions are bound to the object, which outlives the component.
TEST_F(OpponentThrower, AThrowerRemovedFromItsObjectHearsNothingMore) {
  AICardThrower& thrower = MakeThrower();
  MakeTargetPart("Bottle", {1.0f, 2.0f, 40.0f});
  // Fetched first, because the thrower cannot be asked for it once destroyed; the animator stays
  // with the object.
  Engine::Animator& animator = AnimatorOf(thrower);
  // Destroys the component alone. The start and the win that follow are both raised while its
  // object is still in the scene.
  Engine::Destroy(thrower);
  Frames(1);
  manager.StartGame();
  Frames(400);
  manager.WinGame();
  Frames(1);
  EXPECT_FALSE(animator.IsTriggerSet(CharacterAnimationHandler::ThrowTrigger));
}

}  // namespace
