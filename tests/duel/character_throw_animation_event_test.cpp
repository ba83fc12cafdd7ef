/*
 * Checks that a card leaves the hand at the release event of the throw clip, and that the event
 * reaches the thrower of the right side. ReleaseBridge plays it out: a swipe or the opponent's own
 * timing triggers the throw state, the clip calls the bridge by method name at 0.25 s, and the
 * bridge passes the call to its thrower. ThrowClipCheck covers the same chain from the authoring
 * side, by giving the validator scenes in which a link is absent. Both build their animators from
 * Controller.
 */
#include "duel/character_throw_animation_event.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/object_slicer_sample.h"
#include "levels/game_level_system.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/validator.h"
#include "platform/input/input.h"
#include "support/temp_folder.h"
#include "thrower_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

namespace {

// A throw whose release frame is 0.25 s in; the model's event names the side's operation.
std::string Controller(const std::string& release) {
  // An empty release leaves the clip with an empty event list, which is the case of a throw that
  // never lets go of its card. The throw can be entered from any state and returns to Idle at the
  // clip's end.
  return R"({"parameters": [{"name": "Throw", "kind": "trigger"}],
    "clips": [{"name": "Idle", "loop": true}, {"name": "Throw", "duration": 0.5, "events": [)" +
         (release.empty() ? std::string() : R"({"time": 0.25, "call": ")" + release + R"("})") + R"(]}],
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Throw", "clip": "Throw"}],
    "transitions": [{"from": "*", "to": "Throw", "conditions": [{"parameter": "Throw"}]},
                    {"from": "Throw", "to": "Idle", "hasExitTime": true}]})";
}

class ReleaseBridge : public ThrowerTest::Stage {
protected:
  ReleaseBridge() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("animators/Player.json", Controller("RaiseThrowEvent"));
    assets.Write("animators/Opponent.json", Controller("AIRaiseThrowEvent"));
    Engine::LoadReport report;
    // ADD_FAILURE is used because the ASSERT macros return from the function and can't be used in
    // a constructor.
    if (!database.LoadAll(report)) ADD_FAILURE() << report.Format();
    level.aiThrowInterval = 0.0f;
    levels.levels.push_back({{&level}});
  }

  // Both sides with their throwers; each model's animator plays its side's controller, and the
  // bridge beside it knows both throwers so a wrong call would show.
  void MakeBothSides() {
    // The player's side stands at screen point (540, 400) at depth 20, the point where the swipe
    // test puts its finger down.
    Character& playerSide = MakeSide(CharacterType::Player, camera->ScreenToWorldPoint({540.0f, 400.0f, 20.0f}));
    player = &playerSide.GetSceneObject().AddComponent<CardThrower>();
    player->gameConfigs = &configs;
    player->hand = &HandOf(playerSide);
    player->cardSpawner = playerSide.GetComponent<CardSpawner>();
    player->animationHandler = playerSide.GetComponent<CharacterAnimationHandler>();
    player->character = &playerSide;
    player->onLevelLoaded = &levelLoaded;

    Character& opponentSide = MakeSide(CharacterType::AI, {0.0f, 0.0f, 80.0f});
    opponent = &opponentSide.GetSceneObject().AddComponent<AICardThrower>();
    opponent->hand = &HandOf(opponentSide);
    opponent->cardSpawner = opponentSide.GetComponent<CardSpawner>();
    opponent->onGameStart = &started;
    opponent->onGameEnded = &ended;
    opponent->animationHandler = opponentSide.GetComponent<CharacterAnimationHandler>();
    opponent->gameLevelSystem = &levels;
    opponent->character = &opponentSide;

    // Both bridges get both throwers, so it is the method named in each controller's clip that
    // selects the side. Crossed calls would throw the other side's card instead of silently doing
    // nothing.
    for (Character* side : {&playerSide, &opponentSide}) {
      auto& animator = *side->GetComponent<Engine::Animator>();
      const bool isPlayer = side == &playerSide;
      animator.controller = database.Get<Engine::AnimatorController>(isPlayer ? "animator:Player" : "animator:Opponent");
      auto& bridge = side->GetSceneObject().AddComponent<CharacterThrowAnimationEvent>();
      bridge.cardThrower = player;
      bridge.aiCardThrower = opponent;
    }
    Frames(1);
    // The base part stands at screen point (540, 1200), where the swipe ends, so the swipe runs
    // from the player's side straight to it.
    base = &MakePart("Base", camera->ScreenToWorldPoint({540.0f, 1200.0f, 20.0f}), true);
    levelLoaded.Raise();
  }

  // The folder is declared before the database because the database is constructed from its root.
  TestSupport::TempFolder assets;
  Engine::AssetDatabase database{assets.Root()};
  GameAssets::Scripts::Level::GameLevel level{"Level1"};
  GameAssets::Scripts::Level::GameLevelSystem levels{"GameLevelSystem"};
  CardThrower* player = nullptr;
  AICardThrower* opponent = nullptr;
  KnifeSliceableAsync* base = nullptr;
};

TEST_F(ReleaseBridge, ASwipeThrowsThePlayersCardOnlyAtTheReleaseFrame) {
  MakeBothSides();
  // The card is remembered before the throw so that the test can follow this very card after it
  // has left the hand.
  Card* inHand = player->CurrentCard();
  Engine::Input::Current().QueueFingerDown({540.0f, 400.0f});
  Engine::Input::Current().QueueFingerUp({540.0f, 1200.0f});
  Frames(1);
  // The count is stored before each frame runs, so entry i holds the throws made up to i frames
  // after the swipe's own frame. At 60 frames a second 0.25 s is 15 frames: entry 13 must still be
  // 0 and entry 15 must be 1. Entry 14 is not checked, which leaves a frame of leeway for
  // rounding.
  std::vector<int> throwsPerFrame;
  for (int frame = 0; frame < 30; ++frame) {
    throwsPerFrame.push_back(static_cast<int>(Throws().size()));
    Frames(1);
  }
  // The animator enters the throw on the swipe's frame and reaches 0.25 s fifteen frames later.
  EXPECT_EQ(throwsPerFrame[13], 0);
  EXPECT_EQ(throwsPerFrame[15], 1);
  EXPECT_EQ(throwsPerFrame.back(), 1) << "exactly one card per release";
  EXPECT_THAT(Throws()[0], HasSubstr("\"owner\":\"Player\",\"type\":\"direct\""));
  EXPECT_EQ(inHand->GetSceneObject().Parent(), nullptr);
  EXPECT_EQ(opponent->CurrentCard()->GetSceneObject().Parent(), &HandOf(*opponent->GetComponent<Character>()).GetSceneObject())
      << "the opponent's card stays in its hand";
}

TEST_F(ReleaseBridge, TheOpponentsReleaseFrameThrowsTheOpponentsCard) {
  MakeBothSides();
  scene.CreateObject("Bottle").AddComponent<ObjectSlicerSample>();
  manager.StartGame();
  // Four seconds cover the longest delay of 3.1 s plus the 0.25 s to the release frame, 3.35 s in
  // all. More than one throw may fit in, so the test asks for at least one and checks the owner of
  // each.
  Frames(60 * 4);
  const std::vector<std::string> throws = Throws();
  ASSERT_THAT(throws, Not(IsEmpty())) << "the random delay is at most 3.1 s";
  for (const std::string& line : throws) EXPECT_THAT(line, HasSubstr("\"owner\":\"AI\",\"type\":\"direct\""));
  EXPECT_EQ(player->CurrentCard()->GetSceneObject().Parent(), &HandOf(*player->GetComponent<Character>()).GetSceneObject());
}

TEST_F(ReleaseBridge, ABridgeWithoutTheMatchingThrowerReleasesNothing) {
  // This bridge belongs to no object and has neither thrower set; both calls must simply return.
  CharacterThrowAnimationEvent bridge;
  bridge.RaiseThrowEvent();
  bridge.AIRaiseThrowEvent();
  EXPECT_THAT(Throws(), IsEmpty());
}

// The validator's check that every throw state of a character plays a clip whose release event
// reaches a thrower.
class ThrowClipCheck : public ::testing::Test {
protected:
  // Writes a scene with the thrower on the player and the animator on a child model, then returns
  // the issues about release events. The bridge argument is a JSON fragment that starts with a
  // comma, because it is appended to the model's component list. Each call overwrites the same
  // three files, so one test can run several variants in turn.
  std::vector<std::string> Problems(const std::string& release, const std::string& bridge) {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("animators/Model.json", Controller(release));
    assets.Write("scenes/Game.json", R"({"objects": [
      {"id": "player", "components": [{"type": "CardThrower"}]},
      {"id": "model", "parent": "#player", "components": [
        {"type": "Animator", "controller": "animator:Model"},
        {"type": "CharacterAnimationHandler", "animator": "#model"})" +
                                           bridge + R"(]}]})");
    Engine::LoadReport report;
    Engine::ValidateAssetRoot(assets.Root(), report);
    std::vector<std::string> found;
    for (const auto& issue : report.Issues()) {
      // Other issues the small scene may raise are left out, so the counts in the test concern the
      // release check alone.
      if (issue.message.find("release event") != std::string::npos) found.push_back(issue.pointer + " " + issue.message);
    }
    return found;
  }

  TestSupport::TempFolder assets;
};

TEST_F(ThrowClipCheck, EveryThrowClipNeedsAReleaseEventThatReachesAThrower) {
  // The wired bridge knows the player's thrower but no AI thrower. It therefore passes with
  // RaiseThrowEvent and fails with AIRaiseThrowEvent, although the clip has an event in both
  // cases.
  const std::string wired = R"(, {"type": "CharacterThrowAnimationEvent", "cardThrower": "#player/CardThrower"})";
  const std::string unwired = R"(, {"type": "CharacterThrowAnimationEvent"})";
  EXPECT_THAT(Problems("RaiseThrowEvent", wired), IsEmpty());
  EXPECT_THAT(Problems("", wired),
              ElementsAre(::testing::AllOf(HasSubstr("/objects/1/components/1 the throw state 'Throw' of animator:Model"),
                                HasSubstr("no card would leave the hand"))));
  EXPECT_THAT(Problems("RaiseThrowEvent", unwired), SizeIs(1)) << "the bridge has no player's thrower";
  EXPECT_THAT(Problems("AIRaiseThrowEvent", wired), SizeIs(1)) << "the bridge has no AI thrower";
}

}  // namespace
