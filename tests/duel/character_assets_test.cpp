/*
 * Builds a small duel from JSON files and checks the character's authored wiring in two ways: by
 * playing the game frame by frame, and by running the validator over the asset folder. GameScene
 * supplies the scene text, and the fixture writes the project and session files. Each test has to
 * write its scene before the game starts or the validator runs, since both work from that folder.
 */
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/character.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/validator.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "session/game_manager.h"
#include "session/main_menu_input.h"
#include "support/authored_game.h"

using namespace Engine;
using BraskGame::GameManager;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The Animator, the handler and the Character sit on one object, so "#opponent" points back at
// their own object. The handler is component 1, the index the validator tests expect in their
// pointers.
const char* const kCharacter = R"({"id": "opponent", "name": "Opponent", "position": [0, 0, 12], "components": [
    {"type": "Animator", "parameters": [%PARAMETERS%]},
    {"type": "CharacterAnimationHandler", "animator": "#opponent"},
    {"type": "Character", "characterType": "AI", "animationHandler": "#opponent", "gameManager": "@GameManager"}]})";

// Swaps the 12 characters of %PARAMETERS% for the given entries; an empty string leaves a valid
// empty array. The start screen comes first, which makes the character /objects/1.
std::string GameScene(const std::string& parameters) {
  std::string character = kCharacter;
  character.replace(character.find("%PARAMETERS%"), 12, parameters);
  return R"({"objects": [{"id": "start", "components": [{"type": "MainMenuInput", "gameManager": "@GameManager"}]}, )" +
         character + "]}";
}

class AuthoredDuel : public TestSupport::AuthoredGameTest {
protected:
  AuthoredDuel() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("data/GameManager.json", R"({"type": "GameManager"})");
  }
};

TEST_F(AuthoredDuel, SceneFilesWireTheStartScreenAndACharacterToTheSession) {
  assets.Write("scenes/Game.json",
               GameScene(R"({"name": "Throw", "kind": "trigger"}, {"name": "isWalking", "kind": "bool"})"));
  ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
  Runtime().Frame(1.0 / 60.0);

  auto* manager = dynamic_cast<GameManager*>(database.FindAsset("GameManager"));
  ASSERT_NE(manager, nullptr);
  Input::Current().QueueTap({10.0f, 10.0f});
  Runtime().Frame(1.0 / 60.0);
  EXPECT_TRUE(manager->IsGameStarted());

  auto* opponent = Runtime().Scenes().GetSceneByName("Game")->FindObject("Opponent")->GetComponent<Character>();
  ASSERT_NE(opponent, nullptr);
  EXPECT_EQ(opponent->CharacterType(), CharacterType::AI);
  // The first two hits walk the character 10 units each along minus z: 12, 2, -8. The third comes
  // from the last line, so it moves nothing and ends the session. The 60 frames let each
  // one-second walk finish before the next hit.
  for (int hit = 0; hit < 3; ++hit) {
    opponent->OnHitTarget();
    for (int frame = 0; frame < 60; ++frame) Runtime().Frame(1.0 / 60.0);
  }
  EXPECT_FLOAT_EQ(opponent->GetTransform().Position().z, -8.0f);
  EXPECT_TRUE(manager->IsGameEnded()) << "the AI's third hit loses the session";
}

TEST_F(AuthoredDuel, TheValidatorReportsAnimatorParametersOfTheWrongKind) {
  assets.Write("scenes/Game.json",
               GameScene(R"({"name": "Throw", "kind": "bool"}, {"name": "isWalking", "kind": "trigger"})"));
  LoadReport report;
  ValidateAssetRoot(assets.Root(), report);
  std::vector<std::string> sceneIssues;
  for (const auto& issue : report.Issues()) {
    if (issue.file.find("Game.json") != std::string::npos) sceneIssues.push_back(issue.pointer + " " + issue.message);
  }
  EXPECT_THAT(sceneIssues,
              ElementsAre(HasSubstr("/objects/1/components/1 the animator declares 'Throw' as a bool"),
                          HasSubstr("/objects/1/components/1 the animator declares 'isWalking' as a trigger")))
      << report.Format();
}

TEST_F(AuthoredDuel, TheValidatorReadsTheParametersOfTheAnimatorsController) {
  assets.Write("animators/Opponent.json", R"({"parameters": [{"name": "Throw", "kind": "bool"}],
    "clips": [{"name": "Idle"}], "states": [{"name": "Idle", "clip": "Idle"}]})");
  std::string scene = GameScene("");
  // The 16 characters of the empty parameters entry give way to a controller reference, so the
  // declarations can come only from the animator file.
  scene.replace(scene.find(R"("parameters": [])"), 16, R"("controller": "animator:Opponent")");
  assets.Write("scenes/Game.json", scene);
  LoadReport report;
  ValidateAssetRoot(assets.Root(), report);
  std::vector<std::string> sceneIssues;
  for (const auto& issue : report.Issues()) {
    if (issue.file.find("Game.json") != std::string::npos) sceneIssues.push_back(issue.pointer + " " + issue.message);
  }
  // The controller does not declare isWalking at all, and that raises no issue here; the wrong
  // kind of Throw does.
  EXPECT_THAT(sceneIssues, ElementsAre(HasSubstr("/objects/1/components/1 the animator declares 'Throw' as a bool")))
      << report.Format();
}

}  // namespace
