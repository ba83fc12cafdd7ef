/*
 * Drives a Character through hits and checks its line count, its walk along z, its animator and
 * the session's events. While the session has not ended, a hit below the third line raises the
 * count and starts a walk of 10 units over one second of game time, and a hit on the third line
 * decides the session instead. The fixture wires its characters to one shared GameManager whose
 * four channels write their names into heard, so tests read decisions from that list and motion
 * from the transform after stepping frames.
 */
#include "duel/character.h"

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/character_animation_handler.h"
#include "platform/anim/animator.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using BraskGame::GameManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr float kStartZ = 30.0f;

class Characters : public TestSupport::RuntimeTest {
protected:
  Characters() {
    manager.onGameStarted = &started;
    manager.onGameWon = &won;
    manager.onGameLost = &lost;
    manager.onGameEnded = &ended;
    // Each channel appends its own name when raised, so heard keeps the order of the events as
    // well as their number. That is how a test can require "won" before "ended".
    for (Corvane::GameEvent* channel : {&started, &won, &lost, &ended}) {
      channel->Subscribe([this, channel](const Engine::Rx::Unit&) { heard.push_back(channel->Name()); });
    }
  }

  // The character gets its animator and handler on its own object, so AnimatorOf can find the
  // animator again from the character alone. All characters share the fixture's manager, and with
  // it the state of the session.
  Character& MakeCharacter(CharacterType type, const std::string& name = "Character") {
    Engine::SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition({2.0f, 0.5f, kStartZ});
    auto& animator = object.AddComponent<Engine::Animator>();
    auto& handler = object.AddComponent<CharacterAnimationHandler>();
    handler.animator = &animator;
    auto& character = object.AddComponent<Character>();
    character.characterType = type;
    character.animationHandler = &handler;
    character.gameManager = &manager;
    return character;
  }
  static Engine::Animator& AnimatorOf(const Character& character) {
    return *character.GetComponent<Engine::Animator>();
  }
  static float Z(const Character& character) { return character.GetTransform().Position().z; }

  // Two scoring hits with their walks done: the character stands on its last line.
  void WalkToLastLine(Character& character) {
    // The line count goes 1, 2, 3 and z drops by 20. The session must not be ended when this is
    // called, or the hits are ignored. A failed assert leaves this helper but not the test that
    // called it.
    character.OnHitTarget();
    Frames(60);
    character.OnHitTarget();
    Frames(60);
    ASSERT_TRUE(character.IsOnLastLine());
    ASSERT_FALSE(character.IsWalking());
  }

  // The manager keeps pointers to these channels, so they are declared first and outlive it:
  // members are destroyed in reverse order.
  Corvane::GameEvent started{"started"}, won{"won"}, lost{"lost"}, ended{"ended"};
  GameManager manager{"GameManager"};
  std::vector<std::string> heard;
};

TEST_F(Characters, AFreshCharacterStandsOnItsFirstLine) {
  const Character& character = MakeCharacter(CharacterType::AI);
  EXPECT_EQ(character.LineCount(), 1);
  EXPECT_FALSE(character.IsWalking());
  EXPECT_FALSE(character.IsOnLastLine());
  EXPECT_EQ(character.CharacterType(), CharacterType::AI);
}

TEST_F(Characters, AScoringHitWalksOneLineAlongMinusZInOneSecondAtAnEvenPace) {
  Character& character = MakeCharacter(CharacterType::Player);
  character.OnHitTarget();
  EXPECT_TRUE(character.IsWalking());
  EXPECT_EQ(character.LineCount(), 2);
  EXPECT_TRUE(AnimatorOf(character).GetBool("isWalking"));

  // 30 frames are half a second, which is 5 of the 10 units. The next 29 bring the walk to frame
  // 59, still under way, and one more completes it.
  Frames(30);
  EXPECT_NEAR(Z(character), kStartZ - 5.0f, 1e-3f) << "linear: half the way after half the time";
  Frames(29);
  EXPECT_TRUE(character.IsWalking()) << "still on the way one frame before the second is up";
  EXPECT_TRUE(AnimatorOf(character).GetBool("isWalking"));
  Frames(1);
  EXPECT_FLOAT_EQ(Z(character), kStartZ - 10.0f);
  EXPECT_FALSE(character.IsWalking());
  EXPECT_FALSE(AnimatorOf(character).GetBool("isWalking"));
  EXPECT_EQ(character.GetTransform().Position().x, 2.0f) << "only z moves";
  EXPECT_THAT(heard, IsEmpty()) << "a hit below the last line decides nothing";

  character.OnHitTarget();
  Frames(60);
  EXPECT_EQ(character.LineCount(), 3);
  EXPECT_FLOAT_EQ(Z(character), kStartZ - 20.0f);
}

TEST_F(Characters, TheWalkTakesOneSecondOfGameTime) {
  // At half speed one second of game time takes 120 frames instead of 60, so after 119 frames the
  // walk has covered 119/120 of its 10 units.
  runtime.GetClock().timeScale = 0.5;
  Character& character = MakeCharacter(CharacterType::Player);
  character.OnHitTarget();
  Frames(119);
  EXPECT_TRUE(character.IsWalking());
  EXPECT_NEAR(Z(character), kStartZ - 10.0f * 119.0f / 120.0f, 1e-3f);
  Frames(1);
  EXPECT_FALSE(character.IsWalking());
  EXPECT_FALSE(AnimatorOf(character).GetBool("isWalking"));
  EXPECT_FLOAT_EQ(Z(character), kStartZ - 10.0f);
}

TEST_F(Characters, AHitDuringAWalkStartsASecondWalkFromWhereTheCharacterIs) {
  Character& character = MakeCharacter(CharacterType::AI);
  character.OnHitTarget();
  Frames(30);
  // Halfway through the first walk z is about 25. The second walk runs 10 units from there and
  // ends near 15, not at the 10 that two full walks would reach, although the line count is
  // already 3.
  const float zAtSecondHit = Z(character);
  character.OnHitTarget();
  EXPECT_EQ(character.LineCount(), 3);
  // These 30 frames complete the first walk, which clears the walking flag while the second walk
  // still has half a second to go. The 30 frames after that bring the second one to its end.
  Frames(30);
  EXPECT_FALSE(character.IsWalking()) << "the first walk to complete clears the flag";
  EXPECT_FALSE(AnimatorOf(character).GetBool("isWalking"));
  Frames(30);
  EXPECT_FLOAT_EQ(Z(character), zAtSecondHit - 10.0f);
  EXPECT_THAT(heard, IsEmpty());
}

TEST_F(Characters, EnablingAgainPutsTheCharacterBackOnItsFirstLineWhereItStands) {
  Character& character = MakeCharacter(CharacterType::Player);
  WalkToLastLine(character);
  character.SetEnabled(false);
  character.SetEnabled(true);
  EXPECT_EQ(character.LineCount(), 1);
  EXPECT_FLOAT_EQ(Z(character), kStartZ - 20.0f);
  Frames(60);
  EXPECT_FLOAT_EQ(Z(character), kStartZ - 20.0f);
}

TEST_F(Characters, ACharacterDestroyedDuringItsWalkIsLeftAlone) {
  Character& character = MakeCharacter(CharacterType::Player);
  // The reference is taken first because the character can't be asked for it once destroyed.
  // Destroying the component leaves the object and its animator in place, so the flag can still be
  // read.
  Engine::Animator& animator = AnimatorOf(character);
  character.OnHitTarget();
  Frames(10);
  Engine::Destroy(character);
  Frames(60);
  EXPECT_TRUE(animator.GetBool("isWalking")) << "the completion has no character to finish";
}

// A decided session stays decided: a hit after the end (a card that was still in flight) neither
// ends it again nor walks the character on.
TEST_F(Characters, AHitFromTheLastLineDecidesTheSessionUnlessItHasEnded) {
  enum class Session { NotStarted, Running, Ended };
  struct Case {
    CharacterType type;
    Session session;
    std::vector<std::string> heard;
  };
  // The expected names apply to a hit from the last line. NotStarted and Running give the same
  // result: the decision depends on whether the session has ended, not on whether it was started.
  const std::vector<Case> cases = {
      {CharacterType::Player, Session::NotStarted, {"won", "ended"}},
      {CharacterType::Player, Session::Running, {"won", "ended"}},
      {CharacterType::Player, Session::Ended, {}},
      {CharacterType::AI, Session::NotStarted, {"lost", "ended"}},
      {CharacterType::AI, Session::Running, {"lost", "ended"}},
      {CharacterType::AI, Session::Ended, {}},
  };
  for (const Case& c : cases) {
    const bool player = c.type == CharacterType::Player;
    SCOPED_TRACE(std::string(player ? "player" : "AI") + ", session state " +
                 std::to_string(static_cast<int>(c.session)));
    for (const bool lastLine : {false, true}) {
      SCOPED_TRACE(lastLine ? "on the last line" : "below the last line");
      Character& character = MakeCharacter(c.type);
      // The previous round may have left the shared manager ended, and then the hits in
      // WalkToLastLine would do nothing.
      manager.SetIsGameEnded(false);
      if (lastLine) WalkToLastLine(character);
      const float z = Z(character);
      const int line = character.LineCount();
      // The session state is set after the walk to the last line, since an ended session would
      // block that walk. heard is cleared last, so it holds just what the hit under test raises.
      manager.SetIsGameStarted(c.session == Session::Running);
      manager.SetIsGameEnded(c.session == Session::Ended);
      heard.clear();

      character.OnHitTarget();
      if (c.session == Session::Ended) {
        EXPECT_THAT(heard, IsEmpty());
        EXPECT_EQ(character.LineCount(), line);
        EXPECT_FALSE(character.IsWalking());
      } else if (lastLine) {
        EXPECT_THAT(heard, ElementsAreArray(c.heard));
        EXPECT_EQ(character.LineCount(), 3);
        EXPECT_FALSE(character.IsWalking()) << "no walk from the last line";
        EXPECT_TRUE(manager.IsGameEnded());
      } else {
        EXPECT_THAT(heard, IsEmpty());
        EXPECT_EQ(character.LineCount(), line + 1);
        EXPECT_TRUE(character.IsWalking());
      }
      Frames(60);
      EXPECT_FLOAT_EQ(Z(character), lastLine || c.session == Session::Ended ? z : z - 10.0f);
      // The whole object goes, not just the Character, so the rounds don't pile up characters in
      // the scene.
      Engine::Destroy(character.GetSceneObject());
      Frames(1);
    }
  }
}

TEST_F(Characters, TheHandlerDrivesTheThrowTriggerAndTheWalkingBool) {
  Character& character = MakeCharacter(CharacterType::Player);
  CharacterAnimationHandler& handler = *character.animationHandler;
  Engine::Animator& animator = AnimatorOf(character);
  handler.PlayThrowAnimation();
  EXPECT_TRUE(animator.IsTriggerSet("Throw"));
  EXPECT_EQ(animator.KindOf("Throw"), Engine::AnimatorParameterKind::Trigger);
  handler.WalkAnimation(true);
  EXPECT_TRUE(animator.GetBool("isWalking"));
  handler.WalkAnimation(false);
  EXPECT_FALSE(animator.GetBool("isWalking"));
}

}  // namespace

namespace {

TEST_F(Characters, EachWalkToANewLineIsTraced) {
  std::ostringstream out;
  {
    // The inner block ends the trace session before the text is read from out.
    Engine::TraceSession session(out);
    Character& character = MakeCharacter(CharacterType::AI, "Opponent");
    for (int hit = 0; hit < 3; ++hit) {
      character.OnHitTarget();
      Frames(60);
    }
  }
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);) {
    const auto kind = line.find("\"kind\":\"character.line\"");
    // Cutting each line at its kind drops whatever fields come before it, so the comparison covers
    // the event, the character's name and the line reached.
    if (kind != std::string::npos) lines.push_back(line.substr(kind));
  }
  EXPECT_THAT(lines, ElementsAre(R"("kind":"character.line","character":"Opponent","line":2})",
                                 R"("kind":"character.line","character":"Opponent","line":3})"))
      << "the deciding hit from the last line walks nowhere";
}

}  // namespace
