/*
 * Tracks the player's place in a catalogue of chapters and levels and keeps it in the save store.
 * The place is a chapter index and a level index inside it, both clamped to the catalogue, plus a
 * running number that keeps counting when play wraps to the restart position. A move works out its
 * new values, applies the chapter before the level, saves, and then raises its events where it has
 * them. The chapter comes first because the level's range is that of the current chapter.
 */
#include "levels/level_system.h"

#include <limits>
#include <string>

#include "platform/assets/type_builder.h"
#include "platform/store/save_store.h"

namespace BraskGame::LevelSystem {

namespace {

// The lower end is tested first, which matters when hi is -1 for an empty list: 0 gives -1 and -5
// gives 0. Both lie outside an empty list, so Current's range checks still answer null.
std::int32_t Clamp(std::int32_t value, std::int32_t lo, std::int32_t hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

// The running number moves by one but stops at the ends of int: a hand-edited save can hold
// either end, and stepping past it must not turn the count around.
std::int32_t StepRunning(std::int32_t value, std::int32_t delta) {
  // The end is tested before adding, since overflow of a signed int is undefined.
  if (delta > 0 && value == std::numeric_limits<std::int32_t>::max()) return value;
  if (delta < 0 && value == std::numeric_limits<std::int32_t>::min()) return value;
  return value + delta;
}

// The count is signed so that count - 1 is -1 for an empty chapter instead of a huge unsigned
// number.
std::int32_t CountOf(const LevelSystem::SubLevel& chapter) { return static_cast<std::int32_t>(chapter.levels.size()); }

}  // namespace

void LevelSystem::OnLoaded() {
  Engine::SaveStore& store = Engine::SaveStore::Current();
  const std::int32_t chapter = store.GetInt(chapterKey, 0);
  // The chapter must be in place before the level is applied, or the level would be clamped to the
  // wrong chapter's length.
  ApplyChapter(chapter);
  const std::int32_t level = store.GetInt(levelKey, 0);
  ApplyLevelInChapter(level);
  const std::int32_t running = store.GetInt(virtualLevel, 0);
  virtualLevelIndexForUI = running;
  // Writes the values as read, not as clamped: with three chapters a stored chapter 7 plays as
  // chapter 2 while the store keeps 7. Afterwards the three keys are present even on a first run.
  Save({{chapterKey, chapter}, {levelKey, level}, {virtualLevel, running}});
}

// Null when either index is out of range, which can happen after ResetChapter keeps a level index
// that chapter 0 does not reach.
LevelSystem::Level* LevelSystem::Current() const {
  if (currentChapterIndex < 0 || currentChapterIndex >= ChapterCount()) return nullptr;
  const SubLevel& chapter = levels[static_cast<std::size_t>(currentChapterIndex)];
  if (currentLevelIndexInChapter < 0 || currentLevelIndexInChapter >= CountOf(chapter)) return nullptr;
  return chapter.levels[static_cast<std::size_t>(currentLevelIndexInChapter)].Get();
}

std::int32_t LevelSystem::LevelCountInChapter() const {
  if (currentChapterIndex < 0 || currentChapterIndex >= ChapterCount()) return 0;
  return CountOf(levels[static_cast<std::size_t>(currentChapterIndex)]);
}

// The position counted across chapters: with chapters of 10 and 8 levels, level 3 of chapter 1 is
// 10 + 3 = 13. Unlike the running number, it drops back when play wraps.
std::int32_t LevelSystem::CurrentLevelIndex() const {
  std::int32_t index = currentLevelIndexInChapter;
  for (std::int32_t i = 0; i < currentChapterIndex && i < ChapterCount(); ++i) {
    index += CountOf(levels[static_cast<std::size_t>(i)]);
  }
  return index;
}

std::int32_t LevelSystem::TotalLevelCount() const {
  std::int32_t total = 0;
  for (const SubLevel& chapter : levels) total += CountOf(chapter);
  return total;
}

void LevelSystem::ResetLevel() {
  ApplyLevelInChapter(0);
  virtualLevelIndexForUI = 0;
  // The chapter is neither changed nor written, so play resumes at the first level of the current
  // chapter. The store is written before the raise, so subscribers find it up to date.
  Save({{levelKey, 0}, {virtualLevel, 0}});
  if (onLevelsReset) onLevelsReset->Raise();
}

void LevelSystem::ResetChapter() {
  // The level index stays as it is, even beyond chapter 0's levels.
  ApplyChapter(0);
  Save({{chapterKey, 0}});
  if (onChapterReset) onChapterReset->Raise();
}

void LevelSystem::SetLevel(std::int32_t chapter, std::int32_t level) {
  ApplyChapter(chapter);
  ApplyLevelInChapter(level);
  // Taken from the clamped place, while the store gets chapter and level as passed. With chapters
  // of 10 and 8 levels, SetLevel(1, 99) plays level 7 with running number 17 and stores level 99,
  // which OnLoaded clamps to 7 again.
  virtualLevelIndexForUI = CurrentLevelIndex();
  Save({{chapterKey, chapter}, {levelKey, level}, {virtualLevel, virtualLevelIndexForUI}});
}

// Steps one level on, crossing into the next chapter after a chapter's last level and to the
// restart position after the last chapter. With chapters of 10 and 8 levels and restart position
// (1, 0), finishing level 7 of chapter 1 leads to level 0 of chapter 1 while the running number
// goes from 17 to 18.
void LevelSystem::ProceedToNextLevel() {
  const std::int32_t running = StepRunning(virtualLevelIndexForUI, 1);
  if (CurrentLevelIndexInChapter() == LevelCountInChapter() - 1) {
    const bool wrap = CurrentChapterIndex() == ChapterCount() - 1;
    const std::int32_t chapter = wrap ? restartChapterIndex : CurrentChapterIndex() + 1;
    const std::int32_t level = wrap ? restartLevelIndex : 0;
    ApplyChapter(chapter);
    ApplyLevelInChapter(level);
    Save({{chapterKey, chapter}, {levelKey, level}, {virtualLevel, running}});
    // The payload is the level index after the move, so it is the restart level or 0 here;
    // onChapterPassed likewise carries the chapter just entered.
    if (onLevelPassed) onLevelPassed->Raise(CurrentLevelIndexInChapter());
    if (onChapterPassed) onChapterPassed->Raise(CurrentChapterIndex());
  } else {
    const std::int32_t level = CurrentLevelIndexInChapter() + 1;
    ApplyLevelInChapter(level);
    Save({{levelKey, level}, {virtualLevel, running}});
    if (onLevelPassed) onLevelPassed->Raise(CurrentLevelIndexInChapter());
  }
  // After the raises: their subscribers still read the number of the level just passed, while the
  // store already holds the whole new position.
  virtualLevelIndexForUI = running;
}

// The mirror of ProceedToNextLevel, but it raises nothing, so the running number can change at
// once. That number has no floor at 0: stepping back from 0 gives -1.
void LevelSystem::ProceedToPreviousLevel() {
  const std::int32_t running = StepRunning(virtualLevelIndexForUI, -1);
  virtualLevelIndexForUI = running;
  if (CurrentLevelIndexInChapter() != 0) {
    const std::int32_t level = CurrentLevelIndexInChapter() - 1;
    ApplyLevelInChapter(level);
    Save({{levelKey, level}, {virtualLevel, running}});
    return;
  }
  // Stepping back from the very first level goes to the restart position, not to the end of the
  // catalogue.
  const bool wrap = CurrentChapterIndex() == 0;
  const std::int32_t chapter = wrap ? restartChapterIndex : CurrentChapterIndex() - 1;
  // Must run before the level is chosen, because LevelCountInChapter reads the current chapter.
  // From level 0 of chapter 1, with 10 levels in chapter 0, this leads to level 9.
  ApplyChapter(chapter);
  // The last level of the chapter just entered, or the restart level.
  const std::int32_t level = wrap ? restartLevelIndex : LevelCountInChapter() - 1;
  ApplyLevelInChapter(level);
  Save({{chapterKey, chapter}, {levelKey, level}, {virtualLevel, running}});
}

// Leaves the level index alone; a caller that needs it in range applies the level afterwards.
void LevelSystem::ApplyChapter(std::int32_t value) { currentChapterIndex = Clamp(value, 0, ChapterCount() - 1); }

void LevelSystem::ApplyLevelInChapter(std::int32_t value) {
  currentLevelIndexInChapter = Clamp(value, 0, LevelCountInChapter() - 1);
}

// The pairs of one move go to the store in a single call, and callers pass only the keys that move
// changes.
void LevelSystem::Save(std::initializer_list<std::pair<std::string_view, int>> values) {
  Engine::SaveStore::Current().SetInts(values);
}

std::int32_t LevelSystem::MaxChapterIndex() const { return ChapterCount() - 1; }

// Concerns the restart chapter, not the one being played. It is -1 when restartChapterIndex is out
// of range or that chapter has no levels.
std::int32_t LevelSystem::MaxLevelIndex() const {
  if (restartChapterIndex < 0 || restartChapterIndex >= ChapterCount()) return -1;
  return CountOf(levels[static_cast<std::size_t>(restartChapterIndex)]) - 1;
}

struct LevelSystemTypes {
  static void Check(const LevelSystem& system, Engine::ValidationContext& context) {
    if (system.levels.empty()) {
      context.ErrorAt("/levels", "a level system without chapters is not supported; add at least one chapter");
      // Without chapters there is no index range to check the restart fields against, so checking
      // ends here.
      return;
    }
    // Goes through the whole list, so each empty chapter is reported under its own index in one
    // pass.
    for (std::size_t i = 0; i < system.levels.size(); ++i) {
      if (!system.levels[i].levels.empty()) continue;
      context.ErrorAt("/levels/" + std::to_string(i) + "/levels",
                      "an empty chapter is not supported; add at least one level");
    }
    // The restart level is checked only once the restart chapter is known to exist, since its
    // range is that chapter's length.
    if (system.restartChapterIndex < 0 || system.restartChapterIndex > system.MaxChapterIndex()) {
      context.ErrorAt("/restartChapterIndex", "expected a chapter index in 0 .. " +
                                                  std::to_string(system.MaxChapterIndex()) + ", found " +
                                                  std::to_string(system.restartChapterIndex));
    } else if (system.MaxLevelIndex() >= 0 &&
               (system.restartLevelIndex < 0 || system.restartLevelIndex > system.MaxLevelIndex())) {
      // An empty restart chapter is reported above.
      context.ErrorAt("/restartLevelIndex", "expected a level index of the restart chapter in 0 .. " +
                                                std::to_string(system.MaxLevelIndex()) + ", found " +
                                                std::to_string(system.restartLevelIndex));
    }
  }
};

namespace {

const Engine::TypeRegistration registration([] {
  using BraskFramework::Game::LevelSystem::Level;
  Engine::RegisterDataAsset<Level>("Level")
      .Summary("One entry of the level catalogue, with the name of its scene.")
      .Field("sceneNameToLoad", &Level::sceneNameToLoad);
  Engine::RegisterRecord<LevelSystem::SubLevel>("SubLevel")
      .Summary("One chapter of the level catalogue: its levels in play order.")
      .Field("levels", &LevelSystem::SubLevel::levels);
  // The current place is not among the authored fields: OnLoaded takes it from the store, and the
  // operations below move it.
  Engine::RegisterDataAsset<LevelSystem>("LevelSystem")
      .Summary(
          "The level catalogue in chapters and the player's place in it: chapter, level in chapter and running "
          "level number, kept in the save store under \"chapter\", \"level\" and \"virtualLevel\".")
      .Field("levels", &LevelSystem::levels)
      .Field("onLevelsReset", &LevelSystem::onLevelsReset)
      .Field("onChapterReset", &LevelSystem::onChapterReset)
      .Field("onLevelPassed", &LevelSystem::onLevelPassed)
      .Field("onChapterPassed", &LevelSystem::onChapterPassed)
      .Field("restartChapterIndex", &LevelSystem::restartChapterIndex)
      .Field("restartLevelIndex", &LevelSystem::restartLevelIndex)
      .Operation("ResetLevel", &LevelSystem::ResetLevel)
      .Operation("ResetChapter", &LevelSystem::ResetChapter)
      .Operation("SetLevel", &LevelSystem::SetLevel)
      .Operation("ProceedToNextLevel", &LevelSystem::ProceedToNextLevel)
      .Operation("ProceedToPreviousLevel", &LevelSystem::ProceedToPreviousLevel)
      .Validate(&LevelSystemTypes::Check);
});

}  // namespace
}  // namespace BraskGame::LevelSystem
