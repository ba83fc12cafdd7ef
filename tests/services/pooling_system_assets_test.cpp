/*
 * Checks that a pool described in scene text is filled as written, can be called from an authored
 * response, and is reported when an entry lacks its template. The fixture writes the project and
 * two prefabs; LoadGame adds the scene, starts the game and runs a frame. The tests then look at
 * the live component or run the registered validation on it.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "services/pooling_system.h"
#include "support/authored_game.h"

using namespace Engine;
using GameAssets::Scripts::PoolingSystem;

namespace {

// Stands in for the interface button or listener that authored wiring hangs responses on.
class Button final : public Component {
public:
  ResponseList<> onPress;
};

const TypeRegistration registration([] {
  RegisterComponent<Button>("PoolTestButton").Field("onPress", &Button::onPress);
});

class AuthoredPool : public TestSupport::AuthoredGameTest {
protected:
  AuthoredPool() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("prefabs/Splash.json", R"({"objects": [{"id": "splash"}]})");
    assets.Write("prefabs/Pop.json", R"({"objects": [{"id": "pop"}]})");
  }

  // Loads the asset root and the "Game" scene from this text, and runs its first frame.
  void LoadGame(const std::string& scene) {
    // Has to come before the start, which reads the files.
    assets.Write("scenes/Game.json", scene);
    ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
    Runtime().Frame(1.0 / 60.0);
    game = Runtime().Scenes().GetSceneByName("Game");
    ASSERT_NE(game, nullptr);
  }

  Scene* game = nullptr;
};

TEST_F(AuthoredPool, SceneFilesConfigureThePoolAndWireDestroyItem) {
  LoadGame(R"({"objects": [
    {"id": "pool", "name": "Pool", "components": [{"type": "PoolingSystem", "defaultPoolAmount": 2, "poolExpand": false,
      "poolingItems": [{"template": "prefab:Splash", "amount": 3}, {"template": "prefab:Pop"}]}]},
    {"id": "spent", "name": "Spent"},
    {"id": "button", "name": "Button", "components": [{"type": "PoolTestButton",
      "onPress": [{"target": "#pool/PoolingSystem", "call": "DestroyItem", "args": ["#spent", 0.25]}]}]}
  ]})");
  auto* pool = game->FindObject("Pool")->GetComponent<PoolingSystem>();
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(PoolingSystem::Instance.Get(), pool);
  ASSERT_EQ(pool->PooledItems().size(), 2u);
  // The first entry asks for 3 copies itself; the second gives no amount and falls back to the
  // defaultPoolAmount of 2.
  EXPECT_EQ(pool->PooledItems()[0].size(), 3u);
  EXPECT_EQ(pool->PooledItems()[1].size(), 2u);
  EXPECT_FALSE(pool->poolExpand);
  EXPECT_NE(pool->InstantiateItem("Pop"), nullptr);

  SceneObject* spent = game->FindObject("Spent");
  game->FindObject("Button")->GetComponent<Button>()->onPress.Invoke();
  // 20 frames make about 0.33 s, past the authored delay of 0.25 s. The object is then inactive
  // and parented to the pool instead of destroyed, which is why its pointer can still be read.
  for (int frame = 0; frame < 20; ++frame) Runtime().Frame(1.0 / 60.0);
  EXPECT_FALSE(spent->ActiveSelf());
  EXPECT_EQ(spent->Parent(), &pool->GetSceneObject());
}

TEST_F(AuthoredPool, TheValidatorReportsEntriesWithoutATemplate) {
  LoadGame(R"({"objects": [{"id": "pool", "name": "Pool", "components": [{"type": "PoolingSystem",
      "poolingItems": [{"template": "prefab:Splash", "amount": 1}, {"amount": 2}, {"template": null}]}]}]})");
  auto* pool = game->FindObject("Pool")->GetComponent<PoolingSystem>();
  ASSERT_NE(pool, nullptr);
  // The entry keeps its place with an empty list, so the indices of the copies still match those
  // of the authored entries.
  EXPECT_EQ(pool->PooledItems()[1].size(), 0u) << "an entry without a template makes nothing";
  EXPECT_EQ(pool->GetPooledItem(""), nullptr);

  const TypeInfo* type = TypeRegistry::Instance().Find("PoolingSystem");
  ASSERT_TRUE(type && type->validate);
  LoadReport report;
  // The validator adds its own path to this pointer, so the reports name the exact entry: index 1,
  // where the template is left out, and index 2, where it is null.
  ValidationContext context(report, "assets/scenes/Game.json", "/objects/0/components/0");
  type->validate(static_cast<const Object*>(pool), context);
  ASSERT_EQ(report.Count(), 2u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/objects/0/components/0/poolingItems/1/template");
  EXPECT_EQ(report.Issues()[1].pointer, "/objects/0/components/0/poolingItems/2/template");
  EXPECT_THAT(report.Issues()[0].message, ::testing::HasSubstr("expected a template"));
}

}  // namespace
