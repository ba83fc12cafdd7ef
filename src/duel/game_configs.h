#pragma once

#include <cstdint>
#include <string>

#include "platform/assets/authoring_only.h"
#include "platform/core/data_asset.h"
#include "platform/tween/ease.h"

namespace GameAssets::Scripts {

// Throw tuning shared by the whole game: how a swipe becomes a force, a thrown card's spin, how
// hard cut pieces fly apart and the ease of a stuck card's wobble. Read-only at run time.
class GameConfigs final : public Engine::DataAsset {
public:
  explicit GameConfigs(std::string name = {}) : DataAsset(std::move(name)) {}

  float throwForceInZ = 50.0f;
  // Per screen pixel of the swipe.
  float throwForceInY = 1.0f;
  float throwForceInX = 2.0f;
  float cardRotateForce = 30.0f;  // a thrown card's spin
  float sliceForce = 150.0f;      // the push apart of a cut's pieces
  // Kept for authored data; play never reads them.
  Engine::AuthoringOnly<float> maxXandYVelocity{30.0f};
  Engine::AuthoringOnly<float> aiThrowForceInZ{50.0f};
  Engine::AuthoringOnly<float> aiThrowForceInXandY{1.0f};
  Engine::AuthoringOnly<float> successShootZVelocity{1.5f};
  // The ease's number, so authored data keeps its meaning whatever names the eases carry.
  std::int32_t cardBounceAnimationEase = static_cast<std::int32_t>(Engine::Ease::InOutElastic);

  float ThrowForceInZ() const { return throwForceInZ; }
  float ThrowForceInY() const { return throwForceInY; }
  float ThrowForceInX() const { return throwForceInX; }
  float MaxXandYVelocity() const { return maxXandYVelocity.Authored(); }
  float CardRotateForce() const { return cardRotateForce; }
  float SliceForce() const { return sliceForce; }
  float AIThrowForceInZ() const { return aiThrowForceInZ.Authored(); }
  float AIThrowForceInXandY() const { return aiThrowForceInXandY.Authored(); }
  float SuccessShootZVelocity() const { return successShootZVelocity.Authored(); }
  // A number no ease has gives the tweens' default ease (Unset).
  Engine::Ease CardBounceAnimationEase() const {
    return Engine::EaseFromNumber(cardBounceAnimationEase).value_or(Engine::Ease::Unset);
  }
};

}  // namespace GameAssets::Scripts
