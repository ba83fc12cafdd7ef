#pragma once

#include <string>

#include "economy/currency.h"
#include "levels/level_system.h"
#include "platform/core/data_asset.h"
#include "platform/core/object.h"

// Reports the start and the end of each level to the analytics sink. The level is named "Level"
// followed by the running level number as it stands at the call (0 on the first level, with its
// sign when negative); the score is the wallet's balance at the call. Scene wiring calls the
// three operations when play starts, is won and is lost.
class FennixReporter : public Engine::DataAsset {
public:
  explicit FennixReporter(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored.
  Engine::Ref<Framework::Game::Currency::Currency> currency;
  Engine::Ref<BraskGame::LevelSystem::LevelSystem> levels;

  void OnGameStart();
  void OnGameWon();
  void OnGameLost();

  // "Level" followed by the running number; "Level" alone without a level system.
  std::string LevelName() const;
  // The balance as a float; 0 without a wallet.
  float Score() const;

private:
  void Finished(bool completed);
};
