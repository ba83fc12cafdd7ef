/*
 * Describes the Managers asset type to the engine through a namespace-scope object, so no other
 * code has to call it.
 */
#include "session/managers.h"

#include "platform/assets/type_builder.h"

namespace BraskFramework::Game {
namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<Managers>("Managers")
      .Summary("A list of data assets kept together; nothing reads it at run time.")
      .Field("managers", &Managers::managers);
});

}  // namespace
}  // namespace BraskFramework::Game
