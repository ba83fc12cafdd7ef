/*
 * Checks how a level system moves through chapters of levels, what it saves under the chapter,
 * level and virtualLevel keys, and which channels it raises. The first group builds catalogues in
 * memory and compares the position, the store and the recorded channel calls after each operation.
 * The second group writes JSON assets and goes through the asset database, scene controls and the
 * validator. The saved chapter and level may lie outside the catalogue while the position in use
 * is clamped, so the tests compare the two separately. The running number is a count of its own
 * that can drift from the flat level index.
 */
#include "levels/level_system.h"

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "levels/level.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/assets/validator.h"
#include "platform/core/component.h"
#include "platform/core/response_list.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "platform/store/store_test_support.h"
#include "signals/game_event_base.h"
#include "support/authored_game.h"
#include "support/temp_folder.h"

using BraskFramework::Game::LevelSystem::Level;
using BraskGame::LevelSystem::LevelSystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

// A level system over an in-memory store, with every channel recording what it was raised with
// and what the system and the store held at that moment.
class Levels : public ::testing::Test {
protected:
  // The reset channels carry no value and record just their name. The passed channels go through
  // Heard, which also captures the state at the moment of the call.
  Levels() {
    system.onLevelsReset = &levelsReset;
    system.onChapterReset = &chapterReset;
    system.onLevelPassed = &levelPassed;
    system.onChapterPassed = &chapterPassed;
    levelsReset.AddListener(Engine::Callback<>([this] { raised.push_back("onLevelsReset"); }));
    chapterReset.AddListener(Engine::Callback<>([this] { raised.push_back("onChapterReset"); }));
    levelPassed.AddListener(
        Engine::Callback<std::int32_t>([this](std::int32_t value) { Heard("onLevelPassed", value); }));
    chapterPassed.AddListener(
        Engine::Callback<std::int32_t>([this](std::int32_t value) { Heard("onChapterPassed", value); }));
  }

  // Chapters with these level counts.
  void Catalogue(const std::vector<int>& counts) {
    // Replaces the catalogue but leaves earlier entries alive, so pointers from a previous call
    // stay valid. Numbering goes on from the earlier entries, and a flat level index matches a
    // position in entries only for the first catalogue a test builds.
    system.levels.clear();
    for (int count : counts) {
      LevelSystem::SubLevel chapter;
      for (int i = 0; i < count; ++i) {
        entries.push_back(std::make_unique<Level>("Level" + std::to_string(entries.size() + 1)));
        chapter.levels.emplace_back(entries.back().get());
      }
      system.levels.push_back(chapter);
    }
  }

  // Writes the given keys and then loads. Keys not given keep what the store already holds, so a
  // second Load() with no argument rereads the last saved position.
  void Load(const std::map<std::string, int>& stored = {}) {
    for (const auto& [key, value] : stored) store->SetInt(key, value);
    system.OnLoaded();
  }

  void Heard(const std::string& channel, std::int32_t value) {
    raised.push_back(channel + "(" + std::to_string(value) + ")");
    seenRunning.push_back(system.VirtualLevelIndexForUI());
    // The fallback of -100 tells a missing key from a stored number, since no test stores that
    // value.
    seenStored.push_back({store->GetInt("chapter", -100), store->GetInt("level", -100)});
  }

  std::vector<Engine::SaveStore::Entry> Stored() const { return store->Entries(); }

  // Declaration order matters here, as members are destroyed in reverse: the scope goes before the
  // store it refers to, and the system goes before the channels and level entries it points at.
  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
  Corvane::GameEvent levelsReset{"OnLevelsReset"};
  Corvane::GameEvent chapterReset{"OnChapterReset"};
  Corvane::IntGameEvent levelPassed{"OnLevelPassed"};
  Corvane::IntGameEvent chapterPassed{"OnChapterPassed"};
  std::vector<std::unique_ptr<Level>> entries;
  LevelSystem system{"LevelSystem"};
  std::vector<std::string> raised;
  std::vector<int> seenRunning;
  std::vector<std::pair<int, int>> seenStored;
};

TEST_F(Levels, TwoChaptersWrapToTheRestartPointBothWays) {
  Catalogue({3, 2});
  system.restartChapterIndex = 0;
  system.restartLevelIndex = 1;

  enum class Call { Load, Next, Previous };
  struct Step {
    Call call;
    int chapter, level, index, running;
    std::vector<std::string> raised;
  };
  // The running number follows the moves, not the index. Leaving index 4 wraps to chapter 0, level
  // 1, which is index 1, while the running number goes on to 5. Stepping back from the first level
  // lands on that same restart point, and the number still falls by one, from 4 to 3. Channel
  // values are the new level and chapter, and moving back raises nothing.
  const std::vector<Step> steps = {
      {Call::Load, 0, 0, 0, 0, {}},
      {Call::Next, 0, 1, 1, 1, {"onLevelPassed(1)"}},
      {Call::Next, 0, 2, 2, 2, {"onLevelPassed(2)"}},
      {Call::Next, 1, 0, 3, 3, {"onLevelPassed(0)", "onChapterPassed(1)"}},
      {Call::Next, 1, 1, 4, 4, {"onLevelPassed(1)"}},
      {Call::Next, 0, 1, 1, 5, {"onLevelPassed(1)", "onChapterPassed(0)"}},
      {Call::Previous, 0, 0, 0, 4, {}},
      {Call::Previous, 0, 1, 1, 3, {}},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE("step " + std::to_string(i));
    raised.clear();
    switch (step.call) {
      case Call::Load:
        Load();
        break;
      case Call::Next:
        system.ProceedToNextLevel();
        break;
      case Call::Previous:
        system.ProceedToPreviousLevel();
        break;
    }
    EXPECT_EQ(system.CurrentChapterIndex(), step.chapter);
    EXPECT_EQ(system.CurrentLevelIndexInChapter(), step.level);
    EXPECT_EQ(system.CurrentLevelIndex(), step.index);
    EXPECT_EQ(system.VirtualLevelIndexForUI(), step.running);
    EXPECT_EQ(system.Current(), entries[static_cast<std::size_t>(step.index)].get());
    EXPECT_THAT(raised, ElementsAreArray(step.raised));
    EXPECT_THAT(Stored(), ElementsAre(Pair("chapter", step.chapter), Pair("level", step.level),
                                      Pair("virtualLevel", step.running)));
  }
  EXPECT_EQ(system.TotalLevelCount(), 5);
}

// Every move writes the position's keys in one transaction: when the running number cannot be
// saved, the saved chapter and level stay as they were too, so the label is never one off.
TEST_F(Levels, EveryMoveSavesTheWholePositionOrNothing) {
  TestSupport::TempFolder dir;
  const std::string path = dir.File("save.db");
  auto file = Engine::SaveStore::Open(path);
  // From here the file store is the current one, in place of the in-memory store the fixture
  // installed.
  Engine::SaveStore::CurrentScope useFile(*file);
  Catalogue({2, 2});
  system.OnLoaded();
  system.ProceedToNextLevel();
  // The load and one move leave all three rows in the table. The trigger below acts on updates
  // alone, so the rows have to exist before the moves are tried.
  const std::vector<Engine::SaveStore::Entry> saved = {{"chapter", 0}, {"level", 1}, {"virtualLevel", 1}};
  ASSERT_EQ(file->Entries(), saved);
  // The trigger is part of the database file's schema, so although this second connection creates
  // it, it also applies to writes from the open store. It aborts the write of one key, and the
  // assertions then show whether the other two were rolled back with it.
  StoreTest::RawDb(path).Exec(
      "CREATE TRIGGER no_running BEFORE UPDATE ON kv WHEN NEW.key = 'virtualLevel'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END;");

  const std::pair<const char*, void (*)(LevelSystem&)> moves[] = {
      {"next into the next chapter", [](LevelSystem& s) { s.ProceedToNextLevel(); }},
      {"previous", [](LevelSystem& s) { s.ProceedToPreviousLevel(); }},
      {"set level", [](LevelSystem& s) { s.SetLevel(1, 1); }},
      {"reset level", [](LevelSystem& s) { s.ResetLevel(); }},
      {"load", [](LevelSystem& s) { s.OnLoaded(); }},
  };
  for (const auto& [name, move] : moves) {
    SCOPED_TRACE(name);
    // A fresh capture for each move, so a refusal logged by an earlier one cannot satisfy the
    // check.
    Engine::LogCapture capture;
    move(system);
    EXPECT_TRUE(capture.Contains("refused"));
    EXPECT_EQ(file->Entries(), saved);
    // Reads the file through a separate connection, so the check does not rest on the store's own
    // view of its entries.
    EXPECT_EQ(StoreTest::RawDb(path).Column("SELECT key || '=' || value FROM kv ORDER BY key"),
              (std::vector<std::string>{"chapter=0", "level=1", "virtualLevel=1"}));
  }
}

// The chapter is clamped first, and the level is then clamped against that chapter. With counts
// {6, 2} and a stored chapter 1, level 5, the level becomes 1 and the flat index 6 + 1 = 7. The
// running number is taken as stored, even when negative, and a missing one counts as 0. Loading
// raises no channel.
TEST_F(Levels, LoadRestoresChapterThenLevelThenRunningNumberAndWritesThemBack) {
  struct Case {
    std::string name;
    std::vector<int> counts;
    std::map<std::string, int> stored;
    int chapter, level, index, running;
    std::map<std::string, int> after;  // the store keeps the numbers asked for
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"empty store", {3, 2}, {}, 0, 0, 0, 0,
       {{"chapter", 0}, {"level", 0}, {"virtualLevel", 0}}},
      {"in range", {2, 6}, {{"chapter", 1}, {"level", 4}}, 1, 4, 6, 0,
       {{"chapter", 1}, {"level", 4}, {"virtualLevel", 0}}},
      {"level beyond its chapter", {5}, {{"level", 99}, {"virtualLevel", 7}}, 0, 4, 4, 7,
       {{"chapter", 0}, {"level", 99}, {"virtualLevel", 7}}},
      {"level bounded by the restored chapter", {6, 2}, {{"chapter", 1}, {"level", 5}}, 1, 1, 7, 0,
       {{"chapter", 1}, {"level", 5}, {"virtualLevel", 0}}},
      {"chapter beyond the catalogue", {2, 3}, {{"chapter", 7}, {"level", 2}}, 1, 2, 4, 0,
       {{"chapter", 7}, {"level", 2}, {"virtualLevel", 0}}},
      {"negative numbers", {2, 3}, {{"chapter", -3}, {"level", -1}, {"virtualLevel", -5}}, 0, 0, 0, -5,
       {{"chapter", -3}, {"level", -1}, {"virtualLevel", -5}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Load adds keys without removing others, so the previous case's numbers would otherwise leak
    // into this one.
    store->DeleteAll();
    Catalogue(c.counts);
    Load(c.stored);
    EXPECT_EQ(system.CurrentChapterIndex(), c.chapter);
    EXPECT_EQ(system.CurrentLevelIndexInChapter(), c.level);
    EXPECT_EQ(system.CurrentLevelIndex(), c.index);
    EXPECT_EQ(system.VirtualLevelIndexForUI(), c.running);
    // The map yields its keys in sorted order, the same order in which the store lists its
    // entries.
    const std::vector<Engine::SaveStore::Entry> expected(c.after.begin(), c.after.end());
    EXPECT_EQ(Stored(), expected);
    EXPECT_THAT(raised, IsEmpty());
  }
}

TEST_F(Levels, AnOutOfRangeStoredLevelStaysStoredUntilTheLevelChanges) {
  Catalogue({5, 2});
  Load({{"level", 99}});
  // Loading clamps the level in use to 4, the last of five, yet leaves 99 in the store.
  ASSERT_EQ(store->GetInt("level"), 99);
  system.ProceedToNextLevel();  // from the clamped last level into chapter 1
  EXPECT_EQ(system.CurrentChapterIndex(), 1);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 0);
  EXPECT_EQ(store->GetInt("level"), 0);
}

TEST_F(Levels, PassedChannelsSeeTheNewPositionStoredButThePreviousRunningNumber) {
  Catalogue({2, 1});
  Load({{"virtualLevel", 10}});
  system.ProceedToNextLevel();  // within the chapter
  system.ProceedToNextLevel();  // into the next chapter
  EXPECT_THAT(raised, ElementsAre("onLevelPassed(1)", "onLevelPassed(0)", "onChapterPassed(1)"));
  // The running number goes up after the channels are raised. The first move's listener sees 10,
  // both listeners of the second see 11, and the count ends at 12. The chapter and level are
  // already saved by then, so a listener that reads the store gets the new position.
  EXPECT_THAT(seenRunning, ElementsAre(10, 11, 11));
  EXPECT_THAT(seenStored, ElementsAre(Pair(0, 1), Pair(1, 0), Pair(1, 0)));
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 12);
}

// Each move leaves the last level of the last chapter, so it wraps to the restart point, which is
// the same level. Both channels are raised each time although the position stays put, and the
// running number alone changes.
TEST_F(Levels, ASingleLevelCatalogueOnlyCountsOn) {
  Catalogue({1});
  Load();
  for (int i = 1; i <= 3; ++i) system.ProceedToNextLevel();
  EXPECT_THAT(raised, ElementsAre("onLevelPassed(0)", "onChapterPassed(0)", "onLevelPassed(0)", "onChapterPassed(0)",
                                  "onLevelPassed(0)", "onChapterPassed(0)"));
  EXPECT_EQ(system.CurrentLevelIndex(), 0);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 3);
}

// The restart point 5, 9 is clamped to chapter 1, level 1 in a {3, 2} catalogue, giving index 3 +
// 1 = 4. The channels carry the clamped numbers, while the store receives 5 and 9 as they were
// set.
TEST_F(Levels, AnOutOfRangeRestartPointIsClampedAndStoredAsAuthored) {
  Catalogue({3, 2});
  system.restartChapterIndex = 5;
  system.restartLevelIndex = 9;
  Load({{"chapter", 1}, {"level", 1}});
  system.ProceedToNextLevel();
  EXPECT_THAT(raised, ElementsAre("onLevelPassed(1)", "onChapterPassed(1)"));
  EXPECT_EQ(system.CurrentLevelIndex(), 4);
  EXPECT_EQ(store->GetInt("chapter"), 5);
  EXPECT_EQ(store->GetInt("level"), 9);
}

// The walk goes from chapter 0, level 0 to the restart point at chapter 1, level 2, then to levels
// 1 and 0, and last to chapter 0, level 2, the end of a chapter of three. Four moves back take the
// running number from 0 to -4, with no floor at zero.
TEST_F(Levels, PreviousFromTheFirstLevelGoesToTheRestartPointAndBelowZero) {
  Catalogue({3, 4});
  system.restartChapterIndex = 1;
  system.restartLevelIndex = 2;
  Load();
  system.ProceedToPreviousLevel();
  EXPECT_EQ(system.CurrentChapterIndex(), 1);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 2);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), -1);
  EXPECT_EQ(store->GetInt("virtualLevel"), -1);
  system.ProceedToPreviousLevel();
  system.ProceedToPreviousLevel();
  system.ProceedToPreviousLevel();  // back over the chapter edge to its last level
  EXPECT_EQ(system.CurrentChapterIndex(), 0);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 2);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), -4);
  EXPECT_THAT(raised, IsEmpty());
}

TEST_F(Levels, TheRunningNumberStopsAtTheEndsOfInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  Catalogue({2});
  Load({{"virtualLevel", kMax}});
  // The count stays at the maximum instead of overflowing, and the level still advances.
  system.ProceedToNextLevel();
  EXPECT_EQ(system.VirtualLevelIndexForUI(), kMax);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 1);
  system.SetLevel(0, 0);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 0);
  // Written straight to the store because no operation here would reach this value; the Load()
  // below picks it up together with the position SetLevel saved.
  store->SetInt("virtualLevel", kMin);
  Load();
  system.ProceedToPreviousLevel();
  EXPECT_EQ(system.VirtualLevelIndexForUI(), kMin);
  EXPECT_EQ(store->GetInt("virtualLevel"), kMin);
}

// SetLevel replaces the running number with the flat index of the clamped position: chapter 1,
// level 2 gives 3 + 2 = 5, whatever the count of 40 was. A request for 6, 9 lands on chapter 1,
// level 3, so the number becomes 3 + 3 = 6, while the store keeps 6 and 9 as asked for.
TEST_F(Levels, SetLevelClampsAgainstTheNewChapterAndRealignsTheRunningNumber) {
  Catalogue({3, 4});
  Load({{"virtualLevel", 40}});
  system.SetLevel(1, 2);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 5);
  EXPECT_EQ(store->GetInt("virtualLevel"), 5);
  system.SetLevel(6, 9);
  EXPECT_EQ(system.CurrentChapterIndex(), 1);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 3);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 6);
  EXPECT_THAT(Stored(), ElementsAre(Pair("chapter", 6), Pair("level", 9), Pair("virtualLevel", 6)));
  EXPECT_THAT(raised, IsEmpty());
}

TEST_F(Levels, ResetLevelKeepsTheChapter) {
  Catalogue({1, 1, 3});
  Load({{"chapter", 2}, {"level", 2}, {"virtualLevel", 12}});
  system.ResetLevel();
  EXPECT_EQ(system.CurrentChapterIndex(), 2);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 0);
  // Zero even though the flat index is now 1 + 1 + 0 = 2. Unlike SetLevel, a level reset does not
  // align the number with the index.
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 0);
  EXPECT_THAT(Stored(), ElementsAre(Pair("chapter", 2), Pair("level", 0), Pair("virtualLevel", 0)));
  EXPECT_THAT(raised, ElementsAre("onLevelsReset"));
}

// Only the chapter changes. Level 2 does not exist in chapter 0, which has one level, so Current()
// is null until another operation sets a valid level; callers must allow for that after a chapter
// reset.
TEST_F(Levels, ResetChapterLeavesTheLevelAndRunningNumberUnclamped) {
  Catalogue({1, 3});
  Load({{"chapter", 1}, {"level", 2}, {"virtualLevel", 8}});
  system.ResetChapter();
  EXPECT_EQ(system.CurrentChapterIndex(), 0);
  EXPECT_EQ(system.CurrentLevelIndexInChapter(), 2);
  EXPECT_EQ(system.VirtualLevelIndexForUI(), 8);
  EXPECT_EQ(system.Current(), nullptr);
  EXPECT_THAT(Stored(), ElementsAre(Pair("chapter", 0), Pair("level", 2), Pair("virtualLevel", 8)));
  EXPECT_THAT(raised, ElementsAre("onChapterReset"));
}

TEST_F(Levels, OperationsWithoutChannelsStillMove) {
  Catalogue({1, 1});
  // Clears the four channel references set by the fixture, so each operation below runs with
  // nothing to raise.
  system.onLevelsReset.Reset();
  system.onChapterReset.Reset();
  system.onLevelPassed.Reset();
  system.onChapterPassed.Reset();
  Load();
  system.ProceedToNextLevel();
  system.ResetChapter();
  system.ResetLevel();
  EXPECT_EQ(system.CurrentLevelIndex(), 0);
  EXPECT_THAT(raised, IsEmpty());
}

// Unsupported, and refused by the validator; the operations must still stay within memory.
TEST_F(Levels, AnEmptyCatalogueOrChapterNamesNoLevel) {
  for (const std::vector<int>& counts : {std::vector<int>{}, std::vector<int>{0}, std::vector<int>{2, 0}}) {
    SCOPED_TRACE(::testing::PrintToString(counts));
    Catalogue(counts);
    // The store is shared by the three rounds, so each load starts from what the round before left
    // there, with the chapter set to 1 again.
    Load({{"chapter", 1}});
    system.ProceedToNextLevel();
    system.ProceedToPreviousLevel();
    system.SetLevel(3, 3);
    system.ResetChapter();
    system.ResetLevel();
    // With {2, 0} the resets end on chapter 0, level 0, which exists, so a null level is expected
    // just for the other two catalogues.
    if (counts.empty() || counts[0] == 0) {
      EXPECT_EQ(system.Current(), nullptr);
    }
    // The first count is the whole total here, as the one catalogue with a second chapter has no
    // levels in it.
    EXPECT_EQ(system.TotalLevelCount(), counts.empty() ? 0 : counts[0]);
  }
}

// Authored catalogues read from files.
class AuthoredLevels : public TestSupport::AuthoredGameTest {
protected:
  // The smallest project the tests need: one empty scene and two levels to refer to, of which only
  // First names a scene.
  AuthoredLevels() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("scenes/Game.json", R"({"objects": []})");
    assets.Write("data/First.json", R"({"type": "Level", "sceneNameToLoad": "Level1"})");
    assets.Write("data/Second.json", R"({"type": "Level"})");
  }

  // Validates the asset folder as it is now and returns each issue as its JSON pointer, a colon
  // and its message, the form the expected texts are written in.
  std::vector<std::string> Problems() {
    Engine::LoadReport report;
    Engine::ValidateAssetRoot(assets.Root(), report);
    std::vector<std::string> lines;
    for (const Engine::LoadIssue& problem : report.Issues()) lines.push_back(problem.pointer + ": " + problem.message);
    return lines;
  }

  std::unique_ptr<Engine::SaveStore> store = Engine::SaveStore::OpenInMemory();
  Engine::SaveStore::CurrentScope scope{*store};
};

TEST_F(AuthoredLevels, LoadingRestoresThePositionFromTheStore) {
  assets.Write("data/Levels.json", R"({"type": "LevelSystem", "restartLevelIndex": 1,
    "levels": [{"levels": ["@First"]}, {"levels": ["@Second", "@First"]}]})");
  // The position must be in the store before LoadAll, because loading the asset is what restores
  // it. Chapter 1, level 1 is flat index 1 + 1 = 2, the second reference to First.
  store->SetInt("chapter", 1);
  store->SetInt("level", 1);
  Engine::LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  auto* system = database.Get<LevelSystem>("Levels");
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->CurrentLevelIndex(), 2);
  ASSERT_NE(system->Current(), nullptr);
  EXPECT_EQ(system->Current()->SceneNameToLoad(), "Level1");
  // The fallback of -1 shows that the key was really written: loading saves a running number of 0
  // that was not in the store before.
  EXPECT_EQ(store->GetInt("virtualLevel", -1), 0);
}

// Stands in for the interface controls that scenes hang the level operations on.
class LevelButton final : public Engine::Component {
public:
  Engine::ResponseList<> onPress;
};

// A namespace-scope constant, so the component is registered during static initialisation, before
// a test runs. Scene files have to use the registered name, LevelTestButton, not the class name.
const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<LevelButton>("LevelTestButton").Field("onPress", &LevelButton::onPress);
});

TEST_F(AuthoredLevels, SceneControlsCallTheLevelOperations) {
  assets.Write("data/Levels.json", R"({"type": "LevelSystem",
    "levels": [{"levels": ["@First"]}, {"levels": ["@Second", "@First", "@Second"]}]})");
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "move", "name": "Move", "components": [{"type": "LevelTestButton", "onPress": [
      {"target": "@Levels", "call": "SetLevel", "args": [1, 1]},
      {"target": "@Levels", "call": "ProceedToNextLevel"},
      {"target": "@Levels", "call": "ProceedToPreviousLevel"},
      {"target": "@Levels", "call": "ProceedToNextLevel"},
      {"target": "@Levels", "call": "ResetChapter"}]}]},
    {"id": "reset", "name": "Reset", "components": [{"type": "LevelTestButton", "onPress": [
      {"target": "@Levels", "call": "ResetLevel"}]}]}]})");
  ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
  Engine::LoadReport report;
  Engine::ObjectTree tree;
  ASSERT_TRUE(database.ReadScene("Game", tree, report)) << report.Format();
  Runtime().Frame(1.0 / 60.0);
  Engine::Scene* game = Runtime().Scenes().GetSceneByName("Game");
  ASSERT_NE(game, nullptr);

  game->FindObject("Move")->GetComponent<LevelButton>()->onPress.Invoke();
  // The calls run in the order listed. SetLevel gives chapter 1, level 1 with running number 1 + 1
  // = 2; next, previous and next then end on level 2 with 3. ResetChapter changes the chapter
  // alone, which leaves 0, 2 and 3.
  EXPECT_THAT(host->Store().Entries(), ElementsAre(Pair("chapter", 0), Pair("level", 2), Pair("virtualLevel", 3)));
  game->FindObject("Reset")->GetComponent<LevelButton>()->onPress.Invoke();
  EXPECT_THAT(host->Store().Entries(), ElementsAre(Pair("chapter", 0), Pair("level", 0), Pair("virtualLevel", 0)));
}

TEST_F(AuthoredLevels, TheValidatorRefusesEmptyCataloguesAndRestartPointsOutside) {
  struct Case {
    std::string name;
    std::string file;
    std::vector<std::string> problems;
  };
  // The ranges in the messages are zero-based and include both ends: one chapter allows 0 .. 0,
  // and a restart chapter of two levels allows 0 .. 1. The level range comes from the restart
  // chapter, not from the first one.
  const std::vector<Case> cases = {
      {"clean", R"({"type": "LevelSystem", "levels": [{"levels": ["@First"]}]})", {}},
      {"no chapters", R"({"type": "LevelSystem"})", {"/levels: a level system without chapters is not supported"}},
      {"an empty chapter",
       R"({"type": "LevelSystem", "levels": [{"levels": ["@First"]}, {"levels": []}]})",
       {"/levels/1/levels: an empty chapter is not supported"}},
      {"restart chapter outside",
       R"({"type": "LevelSystem", "restartChapterIndex": 1, "levels": [{"levels": ["@First"]}]})",
       {"/restartChapterIndex: expected a chapter index in 0 .. 0, found 1"}},
      {"restart level outside",
       R"({"type": "LevelSystem", "restartChapterIndex": 1,  "restartLevelIndex": 2,
         "levels": [{"levels": ["@First"]}, {"levels": ["@First", "@Second"]}]})",
       {"/restartLevelIndex: expected a level index of the restart chapter in 0 .. 1, found 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case overwrites the same file, so the folder holds one catalogue at a time and problems
    // cannot carry over.
    assets.Write("data/Levels.json", c.file);
    const std::vector<std::string> found = Problems();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same
    // position.
    ASSERT_EQ(found.size(), c.problems.size()) << ::testing::PrintToString(found);
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_THAT(found[i], HasSubstr(c.problems[i]));
  }
}

}  // namespace
