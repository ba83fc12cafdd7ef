// The authoring check of level scenes: something to stand the level on and something to score in.
#include <cctype>
#include <string_view>

#include "duel/knife_sliceable_async.h"
#include "levels/environment_root.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"

namespace {

bool IsLevelSceneName(std::string_view name) {
  constexpr std::string_view prefix = "Level";
  // The bare prefix has to be refused here, because the loop below would find no wrong character
  // in it. "Level12" passes; "Level" and "Level2b" do not.
  if (!name.starts_with(prefix) || name.size() == prefix.size()) return false;
  for (const char c : name.substr(prefix.size())) {
    // isdigit is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void CheckLevelScene(const Engine::Scene& scene, Engine::ValidationContext& context) {
  // Scenes with a build index below 1 are exempt whatever they are called.
  if (scene.BuildIndex() < 1 || !IsLevelSceneName(scene.Name())) return;
  bool hasEnvironment = false;
  bool hasBase = false;
  for (const auto& root : scene.RootObjects()) {
    // Looked for on the roots alone, whereas a base part may sit anywhere beneath them.
    if (root->GetComponent<GameAssets::Scripts::Level::EnvironmentRoot>()) hasEnvironment = true;
    for (const KnifeSliceableAsync* part : root->GetComponentsInChildren<KnifeSliceableAsync>(true)) {
      if (part->IsBaseObject()) hasBase = true;
    }
  }
  // The two findings are independent, so a scene lacking both gets both errors at once.
  if (!hasEnvironment) {
    context.Error("a level scene needs an EnvironmentRoot on one of its root objects; the loader finds the level by it");
  }
  if (!hasBase) {
    context.Error("a level scene needs at least one KnifeSliceableAsync with isBaseObject true: no card could score");
  }
}

const Engine::TypeRegistration registration([] { Engine::TypeRegistry::Instance().AddSceneCheck(&CheckLevelScene); });

}  // namespace
