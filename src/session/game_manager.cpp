/*
 * Keeps the started and ended flags of a level and announces their changes through event channels.
 * StartGame handles the opening, while WinGame and LoseGame differ only in the outcome channel
 * they hand to EndGame. The flags are written before any raise, so a receiver that reads them
 * finds the new state.
 */
#include "session/game_manager.h"

#include "platform/assets/type_builder.h"

namespace BraskGame {
namespace {

// A missing channel is an authoring error the validator reports; at run time it is skipped.
void RaiseIfSet(const Engine::Ref<Corvane::GameEventBase<>>& channel) {
  if (Corvane::GameEventBase<>* target = channel.Get()) target->Raise();
}

}  // namespace

void GameManager::StartGame() {
  _isGameStarted = true;
  _isGameEnded = false;
  RaiseIfSet(onGameStarted);
}

void GameManager::WinGame() { EndGame(onGameWon); }

void GameManager::LoseGame() { EndGame(onGameLost); }

// The outcome goes out before the general end. If a receiver of the outcome calls StartGame, the
// flags read started again, yet onGameEnded is still raised afterwards.
void GameManager::EndGame(const Engine::Ref<Corvane::GameEventBase<>>& outcome) {
  _isGameStarted = false;
  _isGameEnded = true;
  RaiseIfSet(outcome);
  RaiseIfSet(onGameEnded);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<GameManager>("GameManager")
      .Summary(
          "The session of one level: started, won or lost. Each call sets the flags, then raises its "
          "channels; winning and losing raise their own channel, then onGameEnded.")
      .Field("onGameStarted", &GameManager::onGameStarted)
      .Required()
      .Field("onGameWon", &GameManager::onGameWon)
      .Required()
      .Field("onGameLost", &GameManager::onGameLost)
      .Required()
      .Field("onGameEnded", &GameManager::onGameEnded)
      .Required()
      .Operation("StartGame", &GameManager::StartGame)
      .Operation("WinGame", &GameManager::WinGame)
      .Operation("LoseGame", &GameManager::LoseGame)
      .Operation("SetIsGameStarted", &GameManager::SetIsGameStarted)
      .Operation("SetIsGameEnded", &GameManager::SetIsGameEnded);
});

}  // namespace
}  // namespace BraskGame
