#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "levels/level_system.h"
#include "platform/core/data_asset.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"

namespace BraskFramework::Game::Level {

// One tutorial hint, tied to a global level index and shown once per install: the save store
// holds 1 under TutorialName() once it has fired.
struct TutorialData {
  static constexpr std::string_view keyPrefix = "tutorial_";

  // Authored.
  std::int32_t level = 0;  // the global 0-based level index the tutorial belongs to
  std::string tutorialName;
  Engine::ResponseList<> onTutorialShowed;

  std::int32_t Level() const { return level; }
  // The store key: "tutorial_" followed by the name.
  std::string TutorialName() const { return std::string(keyPrefix) + tutorialName; }

  // Unless the store holds 1 under the key: runs onTutorialShowed, then stores 1. Any other
  // stored value counts as not shown.
  void Show();
};

// The tutorials of the game, examined in order: Show fires those of the current level that have
// not been shown on this install; ResetTutorials forgets them all.
class TutorialManager : public Engine::DataAsset {
public:
  explicit TutorialManager(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored.
  Engine::Ref<BraskGame::LevelSystem::LevelSystem> levelSystem;
  std::vector<TutorialData> tutorialData;

  // Every entry whose level is the level system's CurrentLevelIndex, in array order.
  void Show();
  // Deletes every entry's key from the store.
  void ResetTutorials();
};

}  // namespace BraskFramework::Game::Level
