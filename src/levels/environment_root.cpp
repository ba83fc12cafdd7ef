/*
 * Registers the component with the engine during static initialization and exposes Init as a
 * callable operation; Init ignores the level it is given, so calling it changes no state.
 */
#include "levels/environment_root.h"

#include "platform/assets/type_builder.h"

namespace GameAssets::Scripts::Level {

void EnvironmentRoot::Init(Engine::Ref<GameLevel> /*level*/) {}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<EnvironmentRoot>("EnvironmentRoot")
      .Summary(
          "Marks the root object of a level's environment; every level scene has one on a root object. The loader "
          "calls Init with the current level after each load; it does nothing of its own.")
      .Operation("Init", &EnvironmentRoot::Init);
});

}  // namespace
}  // namespace GameAssets::Scripts::Level
