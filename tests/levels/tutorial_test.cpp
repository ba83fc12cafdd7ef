/*
 * Covers two separate parts of the tutorial feature. The first fixture calls a manager directly
 * and checks which entries fire for the current level and how the shown marks, stored under
 * "tutorial_" plus the name, are kept and cleared. The second runs a panel in a live scene: one
 * event marks the level as a tutorial level, a game start then shows the content, and a timer
 * hides it. Those tests step frames, because the hiding depends on game time.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "levels/level.h"
#include "levels/level_system.h"
#include "levels/tutorial_manager.h"
#include "levels/tutorial_panel.h"
#include "platform/assets/type_registry.h"
#include "platform/assets/validator.h"
#include "platform/store/save_store.h"
#include "signals/game_event_base.h"
#include "support/runtime_fixture.h"

using BraskFramework::Game::Level::TutorialData;
using BraskFramework::Game::Level::TutorialManager;
using BraskGame::LevelSystem::LevelSystem;
using GameAssets::Scripts::UI::TutorialPanel;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// A tutorial manager over one chapter of five levels on an in-memory store; each entry's
// responses record its name.
class Tutorials : public ::testing::Test {
protected:
  Tutorials() {
    LevelSystem::SubLevel chapter;
    for (int i = 0; i < 5; ++i) {
      entries.push_back(std::make_unique<LevelSystem::Level>("Level" + std::to_string(i + 1)));
      chapter.levels.emplace_back(entries.back().get());
    }
    levels.levels.push_back(chapter);
    // The store is still empty here, so the level system starts on level 0.
    levels.OnLoaded();
    manager.levelSystem = &levels;
    manager.tutorialData.reserve(8);  // entries stay in place, with their recorders
  }

  void Add(int level, const std::string& name) {
    TutorialData entry;
    entry.level = level;
    entry.tutorialName = name;
    manager.tutorialData.push_back(entry);
    // A copied response list keeps only its configured calls, so the recorder goes on in place.
    manager.tutorialData.back().onTutorialShowed.AddListener(
        Engine::Callback<>([this, name] { fired.push_back(name); }));
  }

  // With a single chapter, the level in the chapter equals the global index that entries are
  // matched by.
  void GoTo(int level) { levels.SetLevel(0, level); }

  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
  std::vector<std::unique_ptr<LevelSystem::Level>> entries;
  LevelSystem levels{"LevelSystem"};
  TutorialManager manager{"TutorialManager"};
  std::vector<std::string> fired;
};

TEST_F(Tutorials, ATutorialFiresOncePerInstallOnItsLevelOnly) {
  Add(0, "swipe");
  manager.Show();
  EXPECT_THAT(fired, ElementsAre("swipe"));
  EXPECT_EQ(store->GetInt("tutorial_swipe", -1), 1);
  manager.Show();
  EXPECT_THAT(fired, ElementsAre("swipe")) << "shown before: nothing fires";

  store->DeleteKey("tutorial_swipe");
  // The mark is gone, so only the change of level can keep the entry from firing. Nothing is
  // stored for it either, which leaves it free to fire later on its own level.
  GoTo(1);
  manager.Show();
  EXPECT_THAT(fired, ElementsAre("swipe")) << "another level fires nothing";
  EXPECT_FALSE(store->HasKey("tutorial_swipe"));
}

// The stored value is compared with exactly 1, not tested for being nonzero or present. Each other
// value fires the entry and is then replaced by 1.
TEST_F(Tutorials, OnlyAStoredOneCountsAsShown) {
  struct Case {
    std::string name;
    int stored;
    bool fires;
  };
  const std::vector<Case> cases = {{"two", 2, true}, {"zero", 0, true}, {"minus one", -1, true}, {"one", 1, false}};
  Add(0, "swipe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fired.clear();
    store->SetInt("tutorial_swipe", c.stored);
    manager.Show();
    EXPECT_EQ(fired.size(), c.fires ? 1u : 0u);
    EXPECT_EQ(store->GetInt("tutorial_swipe"), 1);
  }
}

// Entries are matched one by one, so several may share a level. The one for level 1 between them
// is passed over without ending the search.
TEST_F(Tutorials, EntriesOfOneLevelFireInArrayOrderByTheGlobalIndex) {
  Add(3, "aim");
  Add(1, "other");
  Add(3, "throw");
  GoTo(3);
  manager.Show();
  EXPECT_THAT(fired, ElementsAre("aim", "throw"));
}

// The reset clears by name whatever the current level is, so the mark of "aim" on level 2 goes
// too. Afterwards only "swipe" fires again, as the position is still level 0.
TEST_F(Tutorials, ResetForgetsEveryListedTutorialAndTheyFireAgain) {
  Add(0, "swipe");
  Add(2, "aim");
  store->SetInt("tutorial_aim", 1);
  store->SetInt("tutorial_other", 1);  // not listed: left alone
  manager.Show();
  manager.ResetTutorials();
  EXPECT_FALSE(store->HasKey("tutorial_swipe"));
  EXPECT_FALSE(store->HasKey("tutorial_aim"));
  EXPECT_TRUE(store->HasKey("tutorial_other"));
  manager.Show();
  EXPECT_THAT(fired, ElementsAre("swipe", "swipe"));
}

// A default entry matches level 0, where the fixture starts. It is marked as shown although it has
// no response to call.
TEST_F(Tutorials, AnEmptyNameIsTheBarePrefixAndAnEntryWithoutResponsesStillCounts) {
  TutorialData bare;
  EXPECT_EQ(bare.TutorialName(), "tutorial_");
  manager.tutorialData.push_back(bare);
  manager.Show();
  EXPECT_EQ(store->GetInt("tutorial_", -1), 1);
}

// Five levels allow 0 .. 4, so 5 and -1 are reported and 4 is not. A shared name is reported at
// the later entry, index 3, and not at the first one that uses it.
TEST_F(Tutorials, TheValidatorReportsLevelsOutsideTheCatalogueAndSharedNames) {
  Add(0, "swipe");
  Add(5, "beyond");
  Add(-1, "before");
  Add(4, "swipe");
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().Find("TutorialManager");
  ASSERT_NE(type, nullptr);
  Engine::LoadReport report;
  Engine::ValidationContext context(report, "assets/data/TutorialManager.json", "");
  Engine::CheckInstance(*type, static_cast<const Engine::Object*>(&manager), context);
  ASSERT_EQ(report.Count(), 3u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/tutorialData/1/level");
  EXPECT_THAT(report.Issues()[0].message, HasSubstr("0 .. 4, found 5"));
  EXPECT_EQ(report.Issues()[1].pointer, "/tutorialData/2/level");
  EXPECT_EQ(report.Issues()[2].pointer, "/tutorialData/3/tutorialName");
  EXPECT_THAT(report.Issues()[2].message, HasSubstr("tutorial_swipe"));

  // A manager with no level system assigned yields a single issue.
  TutorialManager unwired{"Unwired"};
  Engine::LoadReport missing;
  Engine::ValidationContext missingContext(missing, "assets/data/Unwired.json", "");
  Engine::CheckInstance(*type, static_cast<const Engine::Object*>(&unwired), missingContext);
  EXPECT_EQ(missing.Count(), 1u) << missing.Format();
}

// The panel in a running scene, its content a child object.
class Panel : public TestSupport::RuntimeTest {
protected:
  TutorialPanel& AddPanel(float duration) {
    Engine::SceneObject& object = scene.CreateObject("TutorialPanel");
    // The object stays inactive until all fields are set, so the panel first becomes active with
    // its duration, content and channels in place.
    object.SetActive(false);
    content = &object.CreateChild("Content");
    auto& panel = object.AddComponent<TutorialPanel>();
    panel.skipTutorialDuration = duration;
    panel.content = content;
    panel.onGameStart = &gameStart;
    panel.onFirstTutorialShowed = &firstShown;
    object.SetActive(true);
    return panel;
  }
  // Reads the content's own flag, which does not depend on whether the parent object is active.
  bool Visible() const { return content->ActiveSelf(); }
  // Frames until this much game time has passed.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

  Corvane::GameEvent gameStart{"OnGameStarted"};
  Corvane::GameEvent firstShown{"OnFirstTutorialShowed"};
  Engine::SceneObject* content = nullptr;
};

TEST_F(Panel, AGameStartWithoutTheTutorialRaiseKeepsTheContentHidden) {
  AddPanel(1.0f);
  EXPECT_FALSE(Visible());
  gameStart.Raise();
  Frames(2);
  EXPECT_FALSE(Visible());
}

// At 60 frames a second, 0.95 s is 57 frames and 0.1 s is 6 more, so the checks fall on either
// side of the 60 frames that a duration of 1 s takes.
TEST_F(Panel, AfterTheTutorialRaiseEachGameStartShowsTheContentForItsDuration) {
  TutorialPanel& panel = AddPanel(1.0f);
  firstShown.Raise();
  EXPECT_TRUE(panel.ThisTutorialLevel());
  EXPECT_FALSE(Visible()) << "the raise alone shows nothing";
  gameStart.Raise();
  EXPECT_TRUE(Visible());
  Seconds(0.95);
  EXPECT_TRUE(Visible());
  Seconds(0.1);
  EXPECT_FALSE(Visible());

  // The flag stays: a further start shows it again, for the whole duration even when it comes
  // while the content is still up.
  gameStart.Raise();
  Seconds(0.5);
  // This start comes 0.5 s into the first. After another 0.7 s the first timer would have run out
  // at 1.0 s, but the second has used only 0.7 s; the last 0.4 s takes it to 1.1 s.
  gameStart.Raise();
  Seconds(0.7);
  EXPECT_TRUE(Visible()) << "the first start's timer must not hide the second start's content";
  Seconds(0.4);
  EXPECT_FALSE(Visible());
}

// The content is a child and goes with the object, so its visibility cannot be checked afterwards.
// The test passes if raising the event reaches nothing that is gone.
TEST_F(Panel, ADestroyedPanelListensNoMore) {
  TutorialPanel& panel = AddPanel(1.0f);
  firstShown.Raise();
  Engine::SceneObject* object = &panel.GetSceneObject();
  runtime.Destroy(*object);
  Frames(1);
  gameStart.Raise();  // must not reach the destroyed panel
  Frames(2);
  SUCCEED();
}

// Only the component is destroyed here, so the object and its content live on. The 40 frames last
// about 0.67 s, longer than the 0.5 s duration, so a timer that was still running would have
// hidden the content.
TEST_F(Panel, APanelRemovedFromItsObjectIsNotReachedByTheChannelsOrItsTimer) {
  TutorialPanel& panel = AddPanel(0.5f);
  firstShown.Raise();
  gameStart.Raise();
  runtime.Destroy(panel);
  Frames(1);
  firstShown.Raise();
  gameStart.Raise();
  Frames(40);
  EXPECT_TRUE(Visible()) << "nothing is left to hide the content";
}

}  // namespace
