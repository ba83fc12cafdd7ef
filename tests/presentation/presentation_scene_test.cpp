// The presentation pieces wired by files as a "Game" scene would wire them: the camera rig with its
// virtual camera and animator, the time manager, the pool with the splash and pop, the effects,
// haptics and a sound.
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/assets/validator.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/media/audio_source.h"
#include "platform/media/haptics.h"
#include "platform/store/save_store.h"
#include "platform/media/camera.h"
#include "presentation/camera_controller.h"
#include "presentation/haptic_controller.h"
#include "presentation/time_manager.h"
#include "presentation/vfx_spawner.h"
#include "services/pooling_system.h"
#include "session/game_manager.h"
#include "signals/game_event_base.h"
#include "support/authored_game.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using namespace Engine;
using BraskGame::GameManager;
using GameAssets::Scripts::HapticController;

namespace {

// "#id/Type" names a component in this scene, "@Name" a data asset and "prefab:Name" a template
// file. The validator test cuts pieces out of this text by exact match, so a change to the pool's
// lines, even to their spacing, has to be repeated in its cases.
const char* const kGameScene = R"({"objects": [
  {"id": "rig", "name": "CameraRig", "components": [
    {"type": "Animator", "controller": "animator:CameraRig"},
    {"type": "CameraController", "animator": "#rig/Animator", "onCardSuccess": "@OnCardSuccess",
     "zoomCam": "#zoomCam/VirtualCamera", "gameManager": "@GameManager",
     "successOffset": [2, 1, -4], "successFieldOfView": 30}]},
  {"id": "camera", "name": "MainCamera", "components": [{"type": "Camera"}]},
  {"id": "zoomCam", "name": "ZoomCam", "parent": "#rig", "rotation": [10, 0, 0], "components": [
    {"type": "VirtualCamera", "offset": [0, 3, -6]}]},
  {"id": "time", "name": "TimeManager", "components": [
    {"type": "TimeManager", "onCardSuccess": "@OnCardSuccess", "onGameEnded": "@OnGameEnded"}]},
  {"id": "pool", "name": "Pool", "components": [{"type": "PoolingSystem", "poolingItems": [
    {"template": "prefab:BottleSplash", "amount": 2}, {"template": "prefab:Pop", "amount": 2}]}]},
  {"id": "effects", "name": "Effects", "components": [
    {"type": "VFXSpawner", "bottleSplashVFX": "prefab:BottleSplash", "popTemplate": "prefab:Pop"}]},
  {"id": "haptics", "name": "Haptics", "components": [{"type": "HapticController"}]},
  {"id": "settings", "name": "Settings", "components": [
    {"type": "AudioSource"},
    {"type": "PlaySound", "source": "#settings/AudioSource"},
    {"type": "PlaySoundTestButton", "onPress": [
      {"target": "#settings/PlaySound", "call": "DisableSound"},
      {"target": "#haptics/HapticController", "call": "DisableHaptic"}]}]},
  {"id": "card1", "name": "Card1", "position": [0, 1, 0]},
  {"id": "card2", "name": "Card2", "position": [0, 1, 4]},
  {"id": "card3", "name": "Card3", "position": [0, 1, 8]},
  {"id": "hand", "name": "Hand", "position": [1, 1.5, -2]},
  {"id": "card4", "name": "Card4", "parent": "#hand"}
]})";

// Stands in for the settings panel's switch button.
class Button final : public Component {
public:
  // Filled from the "onPress" list in the scene text, whose two entries switch sound off and then
  // haptics.
  ResponseList<> onPress;
};

const TypeRegistration registration([] {
  RegisterComponent<Button>("PlaySoundTestButton").Field("onPress", &Button::onPress);
});

class PresentationScene : public TestSupport::AuthoredGameTest {
protected:
  // Writes the files but starts nothing, so a test can still replace some of them before they are
  // read, as the validator test does.
  PresentationScene() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    for (const char* channel : {"OnCardSuccess", "OnGameStarted", "OnGameWon", "OnGameLost", "OnGameEnded"}) {
      assets.Write(std::string("data/") + channel + ".json", R"({"type": "GameEvent"})");
    }
    assets.Write("data/GameManager.json", R"({"type": "GameManager", "onGameStarted": "@OnGameStarted",
      "onGameWon": "@OnGameWon", "onGameLost": "@OnGameLost", "onGameEnded": "@OnGameEnded"})");
    assets.Write("prefabs/BottleSplash.json", R"({"objects": [{"id": "splash", "name": "BottleSplash",
      "components": [{"type": "EffectLifetime", "duration": 0.6}]}]})");
    assets.Write("prefabs/Pop.json", R"({"objects": [{"id": "pop", "name": "Pop"},
      {"id": "burst", "name": "Burst", "parent": "#pop", "scale": 0.2}]})");
    // The one transition leads from Idle to Success and none leads back. Idle after a shot
    // therefore shows that the controller's reset put it there, not the animator graph.
    assets.Write("animators/CameraRig.json", R"({
      "parameters": [{"name": "Success", "kind": "trigger"}],
      "clips": [{"name": "Idle", "loop": true}, {"name": "Success", "duration": 0.5}],
      "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Success", "clip": "Success"}],
      "transitions": [{"from": "Idle", "to": "Success", "conditions": [{"parameter": "Success"}]}]})");
    assets.Write("scenes/Game.json", kGameScene);
  }

  // Starts the game from the written files and runs one frame before looking anything up. The
  // manager and the success event come from the asset database under the names the scene refers to
  // with "@", so starting, winning or raising through them reaches the components wired there.
  void Load() {
    ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
    Runtime().Frame(kFrame);
    game = Runtime().Scenes().GetSceneByName("Game");
    ASSERT_NE(game, nullptr);
    camera = CameraController::Instance.Get();
    ASSERT_NE(camera, nullptr);
    manager = dynamic_cast<GameManager*>(database.FindAsset("GameManager"));
    success = dynamic_cast<Corvane::GameEvent*>(database.FindAsset("OnCardSuccess"));
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(success, nullptr);
  }

  // Runs frames of real 1/60 s until this much game time has gone by since `from`.
  void UntilGameTime(double from, double seconds) {
    while (Time::GameTime() < from + seconds - 1e-9) Runtime().Frame(kFrame);
  }

  // The name has to exist in the loaded scene, because the result is dereferenced unchecked.
  SceneObject& Object(const std::string& name) { return *game->FindObject(name); }
  // Takes 1 to 4, the numbers in the scene text; Card(3) looks up "Card3".
  Transform& Card(int n) { return Object("Card" + std::to_string(n)).GetTransform(); }
  Transform* Followed() { return camera->zoomCam->Follow(); }
  std::string_view Shot() { return camera->animator->CurrentState(); }

  static constexpr double kFrame = 1.0 / 60.0;
  // Declared before the scope that refers to it, so it is destroyed after that scope.
  HeadlessHapticsBackend haptics;
  HapticsBackendScope hapticsScope{haptics};
  Scene* game = nullptr;
  CameraController* camera = nullptr;
  GameManager* manager = nullptr;
  Corvane::GameEvent* success = nullptr;
};

TEST_F(PresentationScene, TheCameraFollowsTheNewestCardAtOnceWhileFollowing) {
  Load();
  EXPECT_EQ(Shot(), "Idle");
  camera->SetCameraFollowTarget(Card(1));
  EXPECT_EQ(Followed(), &Card(1));
  camera->SetCameraFollowTarget(Card(2));
  EXPECT_EQ(Followed(), &Card(2));
  // The virtual camera takes its new place during the frame. Card 2 stands at z 4 and the authored
  // offset is -6 along z, which gives -2.
  Runtime().Frame(kFrame);
  // The main camera sits on the rig's camera, behind and above the card.
  EXPECT_NEAR(Object("ZoomCam").GetTransform().Position().z, -2.0f, 1e-3f);
}

TEST_F(PresentationScene, TheSuccessShotHoldsHalfASecondOfGameTimeThenFollowsTheNewestCardAtNormalSpeed) {
  Load();
  manager->StartGame();
  camera->SetCameraFollowTarget(Card(1));
  success->Raise();
  const double raised = Time::GameTime();
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
  // The fixed step shrinks along with the time scale: 0.02 * 0.3 = 0.006. That keeps the number of
  // physics steps per real second the same in slow motion.
  EXPECT_NEAR(Time::FixedDeltaTime(), 0.006f, 1e-7f);
  Runtime().Frame(kFrame);
  EXPECT_EQ(Shot(), "Success");

  // Cards handed over during the shot are cached, the newest wins when it ends.
  camera->SetCameraFollowTarget(Card(2));
  // Card 3 replaces card 2 in the cache while card 1 is still the one followed.
  camera->SetCameraFollowTarget(Card(3));
  EXPECT_EQ(Followed(), &Card(1));
  const double realBefore = Time::UnscaledTime();
  // At scale 0.3 a frame adds 0.005 s of game time, so this stops between 0.49 and about 0.495,
  // still short of the half second. The second wait, to 0.51, then lands just past it.
  UntilGameTime(raised, 0.49);
  EXPECT_TRUE(camera->IsCardSuccess());
  UntilGameTime(raised, 0.51);
  EXPECT_FALSE(camera->IsCardSuccess());
  // At a third of normal speed the half second took about 1.67 seconds of real time.
  EXPECT_NEAR(Time::UnscaledTime() - realBefore, 0.5 / 0.3, 0.05);
  EXPECT_EQ(Shot(), "Idle");
  EXPECT_EQ(Followed(), &Card(3));
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  EXPECT_NEAR(Time::FixedDeltaTime(), 0.02f, 1e-7f);
}

TEST_F(PresentationScene, TwoSuccessesEachRunTheirOwnResetHalfASecondAfterThem) {
  Load();
  manager->StartGame();
  success->Raise();
  const double first = Time::GameTime();
  UntilGameTime(first, 0.2);
  success->Raise();
  const double second = Time::GameTime();
  // Counted from the first raise, the resets fall due at 0.5 s and at about 0.7 s, so 0.51 lies
  // between them. The first reset ends the shot although the second success came during it.
  UntilGameTime(first, 0.51);
  EXPECT_FALSE(camera->IsCardSuccess());
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  // Between the two resets the camera follows at once again.
  camera->SetCameraFollowTarget(Card(1));
  EXPECT_EQ(Followed(), &Card(1));
  camera->SetCameraFollowTarget(Card(2));
  // Sets the followed card directly on the virtual camera, past the controller, whose cached card
  // stays card 2. Seeing card 2 followed again below can then be put down to the second reset.
  camera->zoomCam->SetFollow(Ref<Transform>(Card(3)));
  UntilGameTime(second, 0.51);
  // The second reset applied the cached card once more.
  EXPECT_EQ(Followed(), &Card(2));
  EXPECT_EQ(Shot(), "Idle");
}

TEST_F(PresentationScene, AGameThatEndsDuringTheShotKeepsTheShotForGood) {
  Load();
  manager->StartGame();
  camera->SetCameraFollowTarget(Card(1));
  success->Raise();
  const double raised = Time::GameTime();
  Runtime().Frame(kFrame);
  manager->WinGame();
  // The time manager ends the slow motion on its own.
  EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
  // Six times the length of a shot, so a reset that was still going to act would have done so by
  // now.
  UntilGameTime(raised, 3.0);
  EXPECT_TRUE(camera->IsCardSuccess());
  EXPECT_EQ(Shot(), "Success");
  camera->SetCameraFollowTarget(Card(2));
  // The card handed over after the end goes into the cache, but the shot stays on card 1.
  EXPECT_EQ(Followed(), &Card(1));
  EXPECT_EQ(camera->CachedTarget(), &Card(2));
}

TEST_F(PresentationScene, AControllerRemovedDuringTheShotLeavesTheRigAndTheSlowMotionAlone) {
  Load();
  manager->StartGame();
  camera->SetCameraFollowTarget(Card(1));
  success->Raise();
  const double raised = Time::GameTime();
  // Taken while the controller still exists. The animator is a separate component on the rig and
  // stays after the controller is destroyed, while the camera pointer must not be used from there
  // on.
  Animator& rig = *camera->animator;
  Destroy(*camera);
  Runtime().Frame(kFrame);
  // Twice the half second after which a reset would come. At scale 0.3 this takes about 200
  // frames.
  UntilGameTime(raised, 1.0);
  EXPECT_EQ(rig.CurrentState(), "Success");
  EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
}

// A card in a hand: the camera rests behind the hand, so a thrown card flies off without it; the
// success shot takes the card itself, closer and narrower, and gives the rest shot back after.
TEST_F(PresentationScene, TheCameraRestsBehindTheHandAndTheSuccessShotFramesTheCardItself) {
  Load();
  manager->StartGame();
  Transform& hand = Object("Hand").GetTransform();
  Transform& card = Card(4);
  Camera& main = *Camera::Main();
  camera->SetCameraFollowTarget(card);
  // Card 4 is a child of the hand, so the camera follows the parent while the cache keeps the card
  // itself for the success shot.
  EXPECT_EQ(Followed(), &hand);
  EXPECT_EQ(camera->CachedTarget(), &card);
  Vector3 position{0.0f};
  Quaternion rotation = IdentityRotation();
  // The hand at (1, 1.5, -2) plus the authored offset (0, 3, -6) gives (1, 4.5, -8). The 10
  // degrees are the rotation written for ZoomCam in the scene.
  ASSERT_TRUE(camera->RestPose(hand, position, rotation));
  EXPECT_NEAR(glm::distance(position, hand.Position() + Vector3(0, 3, -6)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::degrees(glm::eulerAngles(rotation).x), 10.0f, 1e-3f);

  // The throw: the card leaves its parent and lands at z 10. A camera still resting on the hand is
  // at -2 - 6 = -8, whereas one that went along with the card would be at 4.
  card.SetParent(nullptr, true);
  card.SetPosition(Vector3(1, 1.5, 10));
  Runtime().Frame(kFrame);
  EXPECT_NEAR(Object("ZoomCam").GetTransform().Position().z, -8.0f, 1e-3f) << "a card let go leaves the camera";

  success->Raise();
  const double raised = Time::GameTime();
  EXPECT_EQ(Followed(), &hand) << "the cut comes a tenth of a second later";
  // Just past the tenth of a second by which the cut trails the event; the slow motion does not
  // matter here, since the wait is in game time.
  UntilGameTime(raised, 0.11);
  EXPECT_EQ(Followed(), &card);
  // The follow target has changed already, but the camera's transform catches up in a frame. The
  // card at (1, 1.5, 10) plus the authored success offset (2, 1, -4) gives (3, 2.5, 6).
  Runtime().Frame(kFrame);
  EXPECT_NEAR(glm::distance(Object("ZoomCam").GetTransform().Position(), card.Position() + Vector3(2, 1, -4)), 0.0f,
              1e-3f);
  EXPECT_FLOAT_EQ(main.fieldOfView, 30.0f);
  // The rest view stays what it was, for the aim.
  ASSERT_TRUE(camera->RestPose(hand, position, rotation));
  EXPECT_NEAR(glm::distance(position, hand.Position() + Vector3(0, 3, -6)), 0.0f, 1e-4f);

  UntilGameTime(raised, 0.51);
  EXPECT_EQ(Followed(), &hand) << "back behind the hand the newest card came in";
  // The scene text sets no field of view on the camera, so 60 is the value the component had
  // before the shot narrowed it to 30.
  EXPECT_FLOAT_EQ(main.fieldOfView, 60.0f);
  EXPECT_EQ(camera->zoomCam->offset, Vector3(0, 3, -6));
}

TEST_F(PresentationScene, EffectsComeFromThePoolAndTheSplashReturnsOnItsOwn) {
  Load();
  auto* pool = GameAssets::Scripts::PoolingSystem::Instance.Get();
  ASSERT_NE(pool, nullptr);
  VFXSpawner::Instance->PlayBottleSplashVFX({0.0f, 1.0f, 10.0f});
  VFXSpawner::Instance->SpawnPop({0.0f, 1.0f, 10.0f});
  // The first index follows the order of the pool's entries in the scene, splash then pop, and the
  // second picks the copy. With nothing in use yet, the first copy is the one handed out.
  SceneObject& splash = *pool->PooledItems()[0][0].Get();
  SceneObject& pop = *pool->PooledItems()[1][0].Get();
  EXPECT_TRUE(splash.ActiveSelf());
  EXPECT_TRUE(pop.ActiveSelf());
  const double start = Time::GameTime();
  // The splash template carries an EffectLifetime of 0.6 s, so 0.65 is just past its end. The pop
  // template has no such component and stays until some time before 1.45.
  UntilGameTime(start, 0.65);
  EXPECT_FALSE(splash.ActiveSelf());
  EXPECT_TRUE(pop.ActiveSelf());
  UntilGameTime(start, 1.45);
  EXPECT_FALSE(pop.ActiveSelf());
  // Reused, never destroyed: the pool still holds the copies it started with.
  EXPECT_EQ(pool->PooledItems()[0].size(), 2u);
  EXPECT_EQ(pool->PooledItems()[1].size(), 2u);
}

TEST_F(PresentationScene, TheSettingsButtonSwitchesSoundAndVibrationOffForGood) {
  Load();
  // Loading the scene has already written the key: with nothing stored, sound counts as on, and on
  // is saved as 0. The fallback of -1 would show a missing key.
  EXPECT_EQ(host->Store().GetInt("sound-enabled", -1), 0);
  HapticController::Instance()->SuccessHaptic();
  Object("Settings").GetComponent<Button>()->onPress.Invoke();
  HapticController::Instance()->SuccessHaptic();
  // Two requests were made, one before and one after the press; the second is dropped because the
  // switch is off by then.
  EXPECT_EQ(haptics.played.size(), 1u);
  EXPECT_EQ(host->Store().GetInt("sound-enabled", -1), 1);
  EXPECT_EQ(host->Store().GetInt("vibrate-enabled", -1), 1);
  EXPECT_TRUE(Object("Settings").GetComponent<AudioSource>()->mute);
}

TEST_F(PresentationScene, TheValidatorAsksForThePooledEffectsAndAPopWithAPartToScale) {
  struct Case {
    const char* what;
    // The first occurrence of "from" is replaced by "to". An empty "to" cuts the piece out, and an
    // empty "from" leaves both texts as they are.
    std::string from, to;  // a change to the scene or the pop template
    bool inPop;
    const char* problem;  // empty: none
  };
  // The pieces to replace must match the texts character for character, line breaks and
  // indentation included. The third case swaps the pool for another component instead of cutting
  // it, which leaves the object's component list well formed.
  const Case cases[] = {
      {"as wired", "", "", false, ""},
      {"no entry for the pop", R"(, {"template": "prefab:Pop", "amount": 2})", "", false,
       "popTemplate: the scene's pool has no entry for the template \"Pop\""},
      {"no pool at all", R"({"type": "PoolingSystem", "poolingItems": [
    {"template": "prefab:BottleSplash", "amount": 2}, {"template": "prefab:Pop", "amount": 2}]})",
       R"({"type": "EffectLifetime"})", false,
       "the scene has no PoolingSystem to take the splash and pop effects from"},
      {"a pop with nothing to scale", R"(,
      {"id": "burst", "name": "Burst", "parent": "#pop", "scale": 0.2})", "", true,
       "the pop template \"Pop\" has no child to scale"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh copies for each case, so one case's change does not carry over into the next.
    std::string scene = kGameScene;
    std::string pop = R"({"objects": [{"id": "pop", "name": "Pop"},
      {"id": "burst", "name": "Burst", "parent": "#pop", "scale": 0.2}]})";
    std::string& changed = c.inPop ? pop : scene;
    if (!c.from.empty()) {
      const std::size_t at = changed.find(c.from);
      ASSERT_NE(at, std::string::npos);
      changed.replace(at, c.from.size(), c.to);
    }
    // Both files are written each time, even the unchanged one, because the cases share one asset
    // root and the file may still hold the previous case's change.
    assets.Write("scenes/Game.json", scene);
    assets.Write("prefabs/Pop.json", pop);
    LoadReport report;
    // Works on the files alone; the game is not started in this test.
    ValidateAssetRoot(assets.Root(), report);
    // A case without a problem text allows no issue at all, while the others ask only that their
    // message is somewhere in the report.
    if (*c.problem == 0) {
      EXPECT_THAT(report.Issues(), IsEmpty()) << report.Format();
    } else {
      EXPECT_THAT(report.Format(), HasSubstr(c.problem));
    }
  }
}

}  // namespace
