/*
 * Checks when the raisers tied to an object's life, to direct calls and to scene loading run their
 * responses. The lifecycle cases share one scripted life and differ only in the component added
 * and the counts expected. Listeners are attached while the object is inactive, so that even the
 * earliest moment is counted. The scene tests record each notification as text in a fixture that
 * loads small registered scenes.
 */
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/core/scene_manager.h"
#include "support/runtime_fixture.h"
#include "toolkit/event_raisers.h"
#include "toolkit/scene_loaded.h"
#include "toolkit_support.h"

using ::testing::ElementsAre;
using namespace BraskFramework::EventRaisers;
using namespace BraskFramework::EventRaisers::EngineCallbacks;
using BraskFramework::EventRaisers::SceneEventRaisers::SceneLoaded;
using ToolkitTests::AddInactive;

namespace {

// How often one raiser ran its responses over one life of its object: it starts active, runs two
// frames, is deactivated, activated and deactivated again, then destroyed.
struct LifecycleCase {
  const char* name;
  // Adds the raiser and hands back its own response list, which lets one test body serve unrelated
  // component types.
  std::function<Engine::ResponseList<>&(Engine::SceneObject&)> add;
  int afterStart;  // responses once the first frames ran
  int atTheEnd;    // responses after the whole life
};
void PrintTo(const LifecycleCase& c, std::ostream* os) { *os << c.name; }

template <class T>
std::function<Engine::ResponseList<>&(Engine::SceneObject&)> Adds() {
  // The return type has to be spelled out: a deduced one would be a value, and the listener would
  // end up on a copy instead of on the component's list.
  return [](Engine::SceneObject& object) -> Engine::ResponseList<>& { return object.AddComponent<T>().onHappened; };
}

class LifecycleRaiser : public TestSupport::RuntimeTest, public ::testing::WithParamInterface<LifecycleCase> {};

// The object is activated twice and deactivated twice after the listener is attached. Enabled
// therefore counts 1 and then 2, Disabled 0 and then 2, while Created and Start stay at 1.
TEST_P(LifecycleRaiser, RunsItsResponsesAtItsMomentOnly) {
  const LifecycleCase& c = GetParam();
  Engine::SceneObject& object = scene.CreateObject("raiser");
  // Comes before the component is added, so this deactivation is not counted and nothing runs
  // before the listener exists.
  object.SetActive(false);
  int runs = 0;
  c.add(object).AddListener([&runs] { ++runs; });
  object.SetActive(true);
  Frames(2);
  EXPECT_EQ(runs, c.afterStart);
  object.SetActive(false);
  object.SetActive(true);
  Frames(1);
  // Already inactive when destroyed, so the expected 2 for Disabled shows that destruction adds no
  // third run.
  object.SetActive(false);
  Engine::Destroy(object);
  Frames(1);
  EXPECT_EQ(runs, c.atTheEnd);
}

INSTANTIATE_TEST_SUITE_P(Raisers, LifecycleRaiser,
                         ::testing::Values(LifecycleCase{"Created", Adds<CreatedRaiser>(), 1, 1},
                                           LifecycleCase{"Enabled", Adds<EnabledRaiser>(), 1, 2},
                                           LifecycleCase{"Disabled", Adds<DisabledRaiser>(), 0, 2},
                                           LifecycleCase{"Start", Adds<StartRaiser>(), 1, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

using Raisers = TestSupport::RuntimeTest;

// No frame is run between the raises and the check, so responses put off to a later frame would
// fail it.
TEST_F(Raisers, AGameEventRaiserRunsItsResponsesOncePerRaiseAtOnce) {
  auto& raiser = scene.CreateObject("raiser").AddComponent<GameEventRaiser>();
  int runs = 0;
  raiser.onHappened.AddListener([&runs] { ++runs; });
  raiser.Raise();
  raiser.Raise();
  raiser.Raise();
  EXPECT_EQ(runs, 3);
}

TEST_F(Raisers, OnClickRunsItsResponsesOnEachTap) {
  auto& click = scene.CreateObject("button").AddComponent<BraskFramework::Game::Input::OnClick>();
  int runs = 0;
  click.onClicked.AddListener([&runs] { ++runs; });
  // The handler is called directly, which leaves input detection out of the test.
  click.OnTapped();
  click.OnTapped();
  EXPECT_EQ(runs, 2);
}

class SceneLoads : public TestSupport::RuntimeTest {
protected:
  SceneLoads() {
    runtime.Scenes().SetBuildScenes({"Game", "Level1", "Level2"});
    // The factories build empty scenes, as only the notification matters here.
    for (const char* name : {"Level1", "Level2"}) runtime.Scenes().RegisterSceneFactory(name, [](Engine::Scene&) {});
    raiser = &AddInactive<SceneLoaded>(scene, "loads");
    raiser->onHappened.AddListener([this](Engine::Scene& loaded, Engine::LoadSceneMode mode) {
      // Name and mode go into one string, so a single comparison covers both arguments, their
      // order and the number of calls.
      seen.push_back(loaded.Name() + (mode == Engine::LoadSceneMode::Additive ? "/additive" : "/single"));
    });
    raiser->GetSceneObject().SetActive(true);
  }

  void Load(const char* name) {
    runtime.Scenes().LoadSceneAsync(name, Engine::LoadSceneMode::Additive);
    // The load is asynchronous; this frame lets it finish and its notification arrive.
    Frames(1);
  }

  SceneLoaded* raiser = nullptr;
  std::vector<std::string> seen;
};

TEST_F(SceneLoads, AnAdditiveLoadRunsTheResponsesOnceWithTheSceneAndTheMode) {
  Load("Level1");
  EXPECT_THAT(seen, ElementsAre("Level1/additive"));
}

TEST_F(SceneLoads, ASingleLoadRunsNothing) {
  // A real single load would unload this test's own scene with the raiser, so the notification
  // is handed over as the engine would.
  raiser->OnSceneLoaded(scene, Engine::LoadSceneMode::Single);
  EXPECT_TRUE(seen.empty());
}

// The last three switches end with the raiser enabled after two registrations and one removal. A
// registration left behind would list Level2 twice, and one kept while disabled would list Level1.
TEST_F(SceneLoads, ADisabledRaiserMissesLoadsAndIsRegisteredOnceWhenEnabledAgain) {
  raiser->SetEnabled(false);
  Load("Level1");
  raiser->SetEnabled(true);
  raiser->SetEnabled(false);
  raiser->SetEnabled(true);
  Load("Level2");
  EXPECT_THAT(seen, ElementsAre("Level2/additive"));
}

}  // namespace
