/*
 * Fires tutorial hints for the level the player is on and remembers in the save store which have
 * fired. TutorialManager::Show compares each entry's level with the level system's global index
 * and passes matches to TutorialData::Show, which consults the entry's own key before running its
 * responses. ResetTutorials deletes those keys, so the hints can fire again. A validation check
 * reports levels outside the catalogue and duplicate names.
 */
#include "levels/tutorial_manager.h"

#include <set>

#include "platform/assets/type_builder.h"
#include "platform/store/save_store.h"

namespace BraskFramework::Game::Level {

void TutorialData::Show() {
  Engine::SaveStore& store = Engine::SaveStore::Current();
  const std::string key = TutorialName();
  // A missing key reads as 0 and counts as not shown. An entry named "aim" is tracked under
  // "tutorial_aim".
  if (store.GetInt(key, 0) == 1) return;
  onTutorialShowed.Invoke();
  // Shown from now on, whether or not the player ever sees the panel.
  store.SetInt(key, 1);
}

void TutorialManager::Show() {
  const BraskGame::LevelSystem::LevelSystem* system = levelSystem.Get();
  if (!system) return;
  // Read once before the loop, so a response that moves the level position does not change which
  // entries this call fires.
  const std::int32_t current = system->CurrentLevelIndex();
  // By index: a response may reach back into this list's owner, but never adds entries.
  for (std::size_t i = 0; i < tutorialData.size(); ++i) {
    if (tutorialData[i].level == current) tutorialData[i].Show();
  }
}

void TutorialManager::ResetTutorials() {
  Engine::SaveStore& store = Engine::SaveStore::Current();
  // Works from the current list: the key of an entry since removed or renamed stays in the store.
  for (const TutorialData& entry : tutorialData) store.DeleteKey(entry.TutorialName());
}

namespace {

void CheckTutorials(const TutorialManager& manager, Engine::ValidationContext& context) {
  std::set<std::string> names;
  const BraskGame::LevelSystem::LevelSystem* system = manager.levelSystem.Get();
  const std::int32_t levelCount = system ? system->TotalLevelCount() : 0;
  for (std::size_t i = 0; i < manager.tutorialData.size(); ++i) {
    const TutorialData& entry = manager.tutorialData[i];
    const std::string at = "/tutorialData/" + std::to_string(i);
    // Skipped when no level system is assigned, as there is no catalogue to measure against. With
    // 8 levels in total, 7 is the last index accepted.
    if (system && (entry.level < 0 || entry.level >= levelCount)) {
      context.ErrorAt(at + "/level", "expected a global level index of the catalogue in 0 .. " +
                                         std::to_string(levelCount - 1) + ", found " + std::to_string(entry.level) +
                                         "; the tutorial would never show");
    }
    // insert reports false when the name is already in the set, so the first entry with a name
    // passes and later ones are reported. Two entries with empty names collide in the same way.
    if (!names.insert(entry.tutorialName).second) {
      context.ErrorAt(at + "/tutorialName", "another entry is already named \"" + entry.tutorialName +
                                                "\"; both would share the store key " + entry.TutorialName() +
                                                ", so showing one would mark the other as shown");
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterRecord<TutorialData>("TutorialData")
      .Summary(
          "A tutorial hint on one global level index (0-based), shown once per install: fires onTutorialShowed "
          "unless the store holds 1 under \"tutorial_\" followed by tutorialName, then stores 1.")
      .Field("level", &TutorialData::level)
      .Field("tutorialName", &TutorialData::tutorialName)
      .Field("onTutorialShowed", &TutorialData::onTutorialShowed);
  Engine::RegisterDataAsset<TutorialManager>("TutorialManager")
      .Summary(
          "The game's tutorials: Show fires, in order, the entries of the level system's current global level "
          "index that were not shown on this install; ResetTutorials forgets every entry.")
      .Field("levelSystem", &TutorialManager::levelSystem)
      .Required()
      .Field("tutorialData", &TutorialManager::tutorialData)
      .Operation("Show", &TutorialManager::Show)
      .Operation("ResetTutorials", &TutorialManager::ResetTutorials)
      .Validate(&CheckTutorials);
});

}  // namespace
}  // namespace BraskFramework::Game::Level
