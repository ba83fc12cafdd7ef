/*
 * Turns the start, win and loss operations into analytics calls. Nothing is stored between them:
 * name and score are read at each call, so coins credited before OnGameWon count in its score and
 * later ones do not.
 */
#include "economy/fennix_reporter.h"

#include "platform/analytics/analytics.h"
#include "platform/assets/type_builder.h"

std::string FennixReporter::LevelName() const {
  // A missing reference is an authoring error the validator reports; at run time the report
  // still goes out, naming what it can.
  const BraskGame::LevelSystem::LevelSystem* system = levels.Get();
  // The number is used as it stands, without the + 1 of the on-screen level label: running number
  // 3 is reported as "Level3".
  return system ? "Level" + std::to_string(system->VirtualLevelIndexForUI()) : std::string("Level");
}

float FennixReporter::Score() const {
  const Framework::Game::Currency::Currency* wallet = currency.Get();
  // A float holds whole numbers exactly only up to 16777216, so a balance of 16777217 is reported
  // as 16777216.
  return wallet ? static_cast<float>(wallet->CurrentCurrency()) : 0.0f;
}

void FennixReporter::OnGameStart() { Engine::Analytics::GameStarted(LevelName()); }

void FennixReporter::OnGameWon() { Finished(true); }

void FennixReporter::OnGameLost() { Finished(false); }

void FennixReporter::Finished(bool completed) { Engine::Analytics::GameFinished(completed, Score(), LevelName()); }

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<FennixReporter>("FennixReporter")
      .Summary(
          "Reports each level's start and end to the analytics sink: the level named \"Level\" followed by the "
          "running level number at the call, and the wallet's balance as the score.")
      .Field("currency", &FennixReporter::currency)
      .Required()
      .Field("levels", &FennixReporter::levels)
      .Required()
      .Operation("OnGameStart", &FennixReporter::OnGameStart)
      .Operation("OnGameWon", &FennixReporter::OnGameWon)
      .Operation("OnGameLost", &FennixReporter::OnGameLost);
});

}  // namespace
