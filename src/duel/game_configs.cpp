/*
 * Registers the throw tuning asset and its fields with the type system, so that authored data can
 * fill them in. No value is validated here: an ease number that matches no ease is accepted and
 * only becomes Unset when CardBounceAnimationEase() converts it.
 */
#include "duel/game_configs.h"

#include "platform/assets/type_builder.h"

namespace GameAssets::Scripts {
namespace {

// Constructing this constant performs the registration, so nothing in this file calls it
// explicitly.
const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<GameConfigs>("GameConfigs")
      .Summary(
          "Throw tuning for the whole game: swipe force per pixel and forward force, card spin, slice push and "
          "the ease number of a stuck card's wobble (25: in-out elastic).")
      .Field("throwForceInZ", &GameConfigs::throwForceInZ)
      .Field("throwForceInY", &GameConfigs::throwForceInY)
      .Field("throwForceInX", &GameConfigs::throwForceInX)
      .Field("maxXandYVelocity", &GameConfigs::maxXandYVelocity)
      .Field("cardRotateForce", &GameConfigs::cardRotateForce)
      .Field("sliceForce", &GameConfigs::sliceForce)
      .Field("aiThrowForceInZ", &GameConfigs::aiThrowForceInZ)
      .Field("aiThrowForceInXandY", &GameConfigs::aiThrowForceInXandY)
      .Field("successShootZVelocity", &GameConfigs::successShootZVelocity)
      .Field("cardBounceAnimationEase", &GameConfigs::cardBounceAnimationEase);
});

}  // namespace
}  // namespace GameAssets::Scripts
