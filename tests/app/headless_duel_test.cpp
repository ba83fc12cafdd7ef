// A card thrown through the committed first level: the parts it passes are cut one frame after its
// blade entered them, and it sticks in the base part. The level, card template and data are the
// repository's own; the "Game" scene is replaced by a small stand-in with a test thrower.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "duel/card.h"
#include "duel/card_spawner.h"
#include "duel/character.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using TestSupport::TempFolder;

// Plays the part of a thrower: spawns a card into its hand and throws it straight at a point.
class DuelTestThrower final : public Engine::Component {
public:
  Engine::Ref<CardSpawner> spawner;
  Engine::Ref<Engine::Transform> hand;
  Engine::Ref<Character> owner;

  void ThrowAt(const Engine::Vector3& point) {
    Engine::SceneObject* copy = spawner ? spawner->Spawn() : nullptr;
    Card* card = copy ? copy->GetComponent<Card>() : nullptr;
    if (!card || !hand || !owner) return;
    card->OnSpawned(*hand, *owner);
    card->ThrowWithVelocity(point - hand->Position());
    card->GetTransform().SetParent(nullptr);
  }
};

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<DuelTestThrower>("DuelTestThrower")
      .Field("spawner", &DuelTestThrower::spawner)
      .Field("hand", &DuelTestThrower::hand)
      .Field("owner", &DuelTestThrower::owner)
      .Operation("ThrowAt", &DuelTestThrower::ThrowAt);
});

struct TraceLine {
  long frame = 0;
  std::string text;
};

class HeadlessDuel : public ::testing::Test {
protected:
  HeadlessDuel() {
    const std::filesystem::path committed = std::filesystem::path(CARDDUEL_SOURCE_DIR) / "assets";
    std::filesystem::copy(committed, root.Root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* channel : {"OnGameStarted", "OnGameWon", "OnGameLost", "OnGameEnded"}) {
      root.Write(std::string("data/") + channel + ".json", R"({"type": "GameEvent"})");
    }
    root.Write("data/GameManager.json", R"({"type": "GameManager", "onGameStarted": "@OnGameStarted",
      "onGameWon": "@OnGameWon", "onGameLost": "@OnGameLost", "onGameEnded": "@OnGameEnded"})");
    root.Write("scenes/Game.json", R"({"objects": [
      {"id": "pool", "name": "Pool", "components": [{"type": "PoolingSystem", "poolingItems": [
        {"template": "prefab:Card", "amount": 2}, {"template": "prefab:BottleSplash", "amount": 4},
        {"template": "prefab:Pop", "amount": 2}]}]},
      {"id": "effects", "name": "Effects", "components": [
        {"type": "VFXSpawner", "bottleSplashVFX": "prefab:BottleSplash", "popTemplate": "prefab:Pop"}]},
      {"id": "haptics", "name": "Haptics", "components": [{"type": "HapticController"}]},
      {"id": "player", "name": "Player", "components": [
        {"type": "CharacterAnimationHandler"},
        {"type": "Character", "characterType": "Player", "animationHandler": "#player/CharacterAnimationHandler",
         "gameManager": "@GameManager"}]},
      {"id": "hand", "name": "Hand", "parent": "#player", "position": [0, 1.5, 0]},
      {"id": "thrower", "name": "Thrower", "components": [
        {"type": "CardSpawner", "cardTemplate": "prefab:Card"},
        {"type": "DuelTestThrower", "spawner": "#thrower/CardSpawner", "hand": "#hand/Transform",
         "owner": "#player/Character"}]}
    ]})");
    TempFolder::WriteFile(root.File("script.json"), R"([
      {"at": 0, "call": "@LevelLoader.LoadFirstLevel"},
      {"at": 0.5, "call": "#thrower/DuelTestThrower.ThrowAt", "args": [[0, 1.5, 20]]}
    ])");
  }

  std::vector<TraceLine> Run() {
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    line.words = {"--script", root.File("script.json"), "--seconds", "1.5"};
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str();
    std::vector<TraceLine> lines;
    std::istringstream in(out.str());
    for (std::string text; std::getline(in, text);) {
      const std::size_t at = text.find("\"frame\":");
      lines.push_back({at == std::string::npos ? -1 : std::stol(text.substr(at + 8)), text});
    }
    return lines;
  }

  static std::vector<TraceLine> Kind(const std::vector<TraceLine>& lines, const std::string& kind) {
    std::vector<TraceLine> found;
    for (const TraceLine& line : lines) {
      if (line.text.find("\"kind\":\"" + kind + "\"") != std::string::npos) found.push_back(line);
    }
    return found;
  }

  TempFolder root;
};

TEST_F(HeadlessDuel, ACardCutsThePartsOnItsWayOnceAFrameAfterEnteringThemAndSticksInTheBase) {
  const std::vector<TraceLine> lines = Run();
  // The level goes in beside "Game" and is announced once, after it has loaded.
  const auto loads = Kind(lines, "scene.load");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_THAT(loads[1].text, ::testing::HasSubstr(R"("name":"Level1","mode":"additive")"));
  std::vector<TraceLine> announced;
  for (const TraceLine& raise : Kind(lines, "channel.raise")) {
    if (raise.text.find(R"("channel":"events/OnNextLevelLoaded")") != std::string::npos) announced.push_back(raise);
  }
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_EQ(announced[0].frame, loads[1].frame);

  const auto hits = Kind(lines, "card.hit");
  // The card also passes the pieces made where it is; they splash, but are not cut again.
  std::vector<TraceLine> parts;
  for (const TraceLine& hit : hits) {
    if (hit.text.find("_Negative") == std::string::npos && hit.text.find("_Positive") == std::string::npos) {
      parts.push_back(hit);
    } else {
      EXPECT_THAT(hit.text, ::testing::HasSubstr(R"("base":false)"));
    }
  }
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_THAT(parts[0].text, ::testing::HasSubstr(R"("owner":"Player","part":"BottleA","base":false)"));
  EXPECT_THAT(parts[1].text, ::testing::HasSubstr(R"("owner":"Player","part":"CrateB2","base":false)"));
  EXPECT_THAT(parts[2].text, ::testing::HasSubstr(R"("owner":"Player","part":"Board","base":true)"));
  EXPECT_EQ(hits.back().text, parts[2].text) << "a stuck card reports no further hits";

  const auto requests = Kind(lines, "slice.request");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_THAT(requests[0].text, ::testing::HasSubstr(R"("object":"BottleA")"));
  EXPECT_EQ(requests[0].frame, parts[0].frame + 1);
  EXPECT_THAT(requests[1].text, ::testing::HasSubstr(R"("object":"CrateB2")"));
  EXPECT_EQ(requests[1].frame, parts[1].frame + 1);
  const auto results = Kind(lines, "slice.result");
  ASSERT_EQ(results.size(), 2u);
  for (const auto& result : results) EXPECT_THAT(result.text, ::testing::HasSubstr(R"("sliced":true)"));

  // Stuck: the heavy haptic of the hit comes last, and the owner walks on to its next line.
  const auto haptics = Kind(lines, "haptic.play");
  ASSERT_FALSE(haptics.empty());
  EXPECT_THAT(haptics.back().text, ::testing::HasSubstr(R"("haptic":"HeavyImpact")"));
  EXPECT_EQ(haptics.back().frame, parts[2].frame);
  EXPECT_EQ(Kind(lines, "script.error").size(), 0u);

  // The same run again writes the same lines, whatever the cut workers' timing.
  const std::vector<TraceLine> again = Run();
  ASSERT_EQ(again.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(again[i].text, lines[i].text) << "line " << i;
}

}  // namespace
}  // namespace App
