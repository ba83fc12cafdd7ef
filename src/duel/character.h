#pragma once

#include <cstdint>

#include "duel/character_animation_handler.h"
#include "duel/character_type.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"

// One side of the duel: counts the lines it has advanced, walks one line on along -z for each of
// its first two scoring hits and decides the session on the third.
class Character final : public Engine::Component {
public:
  // How far one line is from the next, along -z, and how long the walk takes.
  static constexpr float LineDistance = 10.0f;
  static constexpr float WalkSeconds = 1.0f;

  ::CharacterType characterType = ::CharacterType::Player;
  Engine::Ref<CharacterAnimationHandler> animationHandler;
  Engine::Ref<BraskGame::GameManager> gameManager;
  // Optional: raised with the side's score (1, 2, 3) at each of its scoring hits, for the HUD.
  Engine::Ref<Corvane::IntGameEvent> onScored;

  ::CharacterType CharacterType() const { return characterType; }
  bool IsWalking() const { return isWalking; }
  // 1, 2 or 3.
  std::int32_t LineCount() const { return lineCount; }
  bool IsOnLastLine() const { return lineCount > 2; }
  // Scoring hits since the character was enabled: 0 to 3.
  std::int32_t Score() const { return score; }
  // Whether this character's session has been decided; its cards score nothing after that.
  bool IsSessionOver() const;

  // Every enabling puts the character back on its first line, without moving it.
  void OnEnable() override;

  // One of this character's cards stuck in a target's base part; after the session ended it
  // changes nothing.
  void OnHitTarget();
  // A hit from the last line decides the session; once it has ended a hit changes nothing.
  void CheckGameState();

private:
  void RaiseScored();

  bool isWalking = false;
  std::int32_t lineCount = 1;
  std::int32_t score = 0;
};
