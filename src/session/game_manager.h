#pragma once

#include <string>

#include "platform/core/data_asset.h"
#include "platform/core/object.h"
#include "signals/game_event_base.h"

namespace BraskGame {

// The state of one level of play, shared by every scene. Each operation sets the flags first and
// then raises its channels, so every receiver already sees the new state; none of them looks at
// the current state first, and a receiver may call back in (that call completes before the outer
// raise goes on). The flags live as long as the asset and are never saved.
class GameManager final : public Engine::DataAsset {
public:
  explicit GameManager(std::string name = {}) : DataAsset(std::move(name)) {}

  Engine::Ref<Corvane::GameEventBase<>> onGameStarted;
  Engine::Ref<Corvane::GameEventBase<>> onGameWon;
  Engine::Ref<Corvane::GameEventBase<>> onGameLost;
  // Raised by WinGame and LoseGame, after the won or lost channel.
  Engine::Ref<Corvane::GameEventBase<>> onGameEnded;

  void StartGame();
  void WinGame();
  void LoseGame();

  bool IsGameStarted() const { return _isGameStarted; }
  void SetIsGameStarted(bool started) { _isGameStarted = started; }
  bool IsGameEnded() const { return _isGameEnded; }
  void SetIsGameEnded(bool ended) { _isGameEnded = ended; }

private:
  void EndGame(const Engine::Ref<Corvane::GameEventBase<>>& outcome);

  bool _isGameStarted = false;
  bool _isGameEnded = false;
};

}  // namespace BraskGame
