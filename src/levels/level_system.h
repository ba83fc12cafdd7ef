#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "levels/level.h"
#include "platform/core/data_asset.h"
#include "platform/core/object.h"
#include "signals/game_event_base.h"

namespace BraskGame::LevelSystem {

struct LevelSystemTypes;

// The level catalogue, in chapters, and the player's place in it: chapter and level-in-chapter
// indices plus a running level number shown to the player, all three kept in the save store.
// Out-of-range positions are clamped in memory while the store keeps the number asked for.
class LevelSystem : public Engine::DataAsset {
public:
  using Level = BraskFramework::Game::LevelSystem::Level;

  // One chapter: its levels in play order.
  struct SubLevel {
    std::vector<Engine::Ref<Level>> levels;

    const std::vector<Engine::Ref<Level>>& Levels() const { return levels; }
  };

  static constexpr std::string_view levelKey = "level";
  static constexpr std::string_view chapterKey = "chapter";
  static constexpr std::string_view virtualLevel = "virtualLevel";

  explicit LevelSystem(std::string name = {}) : DataAsset(std::move(name)) {}

  // Authored.
  std::vector<SubLevel> levels;
  Engine::Ref<Corvane::GameEventBase<>> onLevelsReset;
  Engine::Ref<Corvane::GameEventBase<>> onChapterReset;
  Engine::Ref<Corvane::IntGameEvent> onLevelPassed;
  Engine::Ref<Corvane::IntGameEvent> onChapterPassed;
  std::int32_t restartChapterIndex = 0;
  std::int32_t restartLevelIndex = 0;

  // Restores chapter, then level (bounded by that chapter), then the running number; the
  // write-back leaves all three keys in the store.
  void OnLoaded() override;

  // The current entry; null when the position names no entry (an empty catalogue, or a level
  // index ResetChapter left beyond chapter 0).
  Level* Current() const;
  virtual std::int32_t LevelCountInChapter() const;
  virtual std::int32_t CurrentChapterIndex() const { return currentChapterIndex; }
  virtual std::int32_t CurrentLevelIndexInChapter() const { return currentLevelIndexInChapter; }
  // Global 0-based index: the levels of the chapters before, plus the index in the chapter.
  virtual std::int32_t CurrentLevelIndex() const;
  std::int32_t VirtualLevelIndexForUI() const { return virtualLevelIndexForUI; }
  std::int32_t TotalLevelCount() const;

  void ResetLevel();
  void ResetChapter();
  void SetLevel(std::int32_t chapter, std::int32_t level);
  // Wraps to the restart point after the last level of the last chapter; raises onLevelPassed
  // and, on a chapter change, onChapterPassed before the running number grows.
  void ProceedToNextLevel();
  void ProceedToPreviousLevel();

private:
  friend struct LevelSystemTypes;

  // Set the in-memory position, clamped; the store keeps the number asked for.
  void ApplyChapter(std::int32_t value);
  // Bounded by the chapter current at that moment.
  void ApplyLevelInChapter(std::int32_t value);
  // Writes the position's keys that changed in one transaction, so a save stopped at any moment
  // holds either the whole old position or the whole new one.
  void Save(std::initializer_list<std::pair<std::string_view, int>> values);

  // Bounds of the restart fields, for authoring checks only.
  std::int32_t MaxChapterIndex() const;
  std::int32_t MaxLevelIndex() const;

  std::int32_t ChapterCount() const { return static_cast<std::int32_t>(levels.size()); }

  std::int32_t currentLevelIndexInChapter = 0;
  std::int32_t currentChapterIndex = 0;
  std::int32_t virtualLevelIndexForUI = 0;
};

}  // namespace BraskGame::LevelSystem
