#pragma once

#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "app/game_host.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/load_report.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "support/temp_folder.h"

namespace TestSupport {

// A game authored in a temporary asset root, started as the program starts it: through
// App::GameHost, on a save in memory, with the assets' settings, scenes and loaded hooks, and the
// start scene loaded before the first frame. The test writes the files, then calls StartAuthoredGame.
class AuthoredGameTest : public ::testing::Test {
protected:
  // Reads the asset root (a failure with the loader's report when it does not load) and starts
  // the game on these settings (a starting save, another start scene than "Game").
  void StartAuthoredGame(App::GameHostSettings settings = {}) {
    Engine::LoadReport report;
    ASSERT_TRUE(database.LoadAll(report, false)) << report.Format();
    settings.assets = &database;
    if (settings.startScene.empty()) settings.startScene = "Game";
    const std::string scene = settings.startScene;
    host.emplace(std::move(settings));
    ASSERT_TRUE(host->StartScene().Succeeded()) << "the start scene " << scene << " did not load";
  }

  Engine::Runtime& Runtime() { return host->Runtime(); }

  TempFolder assets;
  Engine::AssetDatabase database{assets.Root()};
  std::optional<App::GameHost> host;  // after the assets, so the game goes before them
};

}  // namespace TestSupport
