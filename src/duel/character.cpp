/*
 * Turns a side's scoring hits into score, movement and finally a won or lost session. OnHitTarget
 * runs the sequence: it asks whether the session is over, reports the score through RaiseScored,
 * then either starts a walk tween or hands over to CheckGameState. lineCount picks between the two
 * and goes up as a walk starts, not as it ends, so hits during a walk count in full.
 */
#include "duel/character.h"

#include "platform/assets/type_builder.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"
#include "platform/tween/ease.h"
#include "platform/tween/transform_tweens.h"

void Character::OnEnable() {
  lineCount = 1;
  score = 0;
}

void Character::RaiseScored() {
  // Counted before raising, so listeners get the total including this hit.
  ++score;
  if (Corvane::IntGameEvent* channel = onScored.Get()) channel->Raise(score);
}

bool Character::IsSessionOver() const {
  const BraskGame::GameManager* manager = gameManager.Get();
  // Without a manager the session counts as still running, so hits go on scoring.
  return manager && manager->IsGameEnded();
}

void Character::OnHitTarget() {
  if (IsSessionOver()) return;
  RaiseScored();
  // Hits one and two raise lineCount from 1 to 2 and 3; the third finds 3 and decides the session
  // instead of walking.
  if (lineCount > 2) {
    CheckGameState();
    return;
  }
  isWalking = true;
  ++lineCount;
  Engine::Trace::Write("character.line", {{"character", GetSceneObject().Name()}, {"line", lineCount}});
  if (CharacterAnimationHandler* handler = animationHandler.Get()) handler->WalkAnimation(true);

  // Walks are neither queued nor cancelled: a hit during a walk starts a second one from where
  // the character is now, and whichever completes first clears the flag.
  Engine::Transform& transform = GetTransform();
  const Engine::Ref<Character> self(this);
  // The target is fixed here from the current z: a hit at z = -4 during a walk from 0 aims at -14,
  // not -20.
  Engine::MoveZ(transform, transform.Position().z - LineDistance, WalkSeconds)
      .SetEase(Engine::Ease::Linear)
      .OnComplete([self] {
        Character* character = self.Get();
        if (!character) return;
        character->isWalking = false;
        if (CharacterAnimationHandler* handler = character->animationHandler.Get()) handler->WalkAnimation(false);
      });
}

void Character::CheckGameState() {
  BraskGame::GameManager* manager = gameManager.Get();
  if (!manager) return;
  // A decided session stays decided: a card still in flight at the end changes nothing.
  if (manager->IsGameEnded()) return;
  if (characterType == ::CharacterType::Player) {
    manager->WinGame();
  } else {
    manager->LoseGame();
  }
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterEnum<::CharacterType>("CharacterType", {{"Player", 0}, {"AI", 1}});
  Engine::RegisterComponent<Character>("Character")
      .Summary(
          "One side of the duel: walks 10 units along -z over 1 second on each of its first two scoring hits; "
          "the third wins (the player's) or loses (the AI's) the session; after the session ended it changes nothing. "
          "Each scoring hit first raises onScored with the side's score.")
      .Field("characterType", &Character::characterType)
      .Field("animationHandler", &Character::animationHandler)
      .Required()
      .Field("gameManager", &Character::gameManager)
      .Required()
      .Field("onScored", &Character::onScored)
      .Operation("OnHitTarget", &Character::OnHitTarget)
      .Operation("CheckGameState", &Character::CheckGameState);
});

}  // namespace
