/*
 * Evaluates the eased curve that CoinFlights::Step places unfinished coins on.
 */
#include "economy/coin_flights.h"

#include "platform/tween/ease.h"

namespace AppAssets::Scripts {

Engine::Vector3 CoinFlights::PointAt(const Engine::Vector3& from, const Engine::Vector3& to, float t) {
  const float s = Engine::EvaluateEase(Engine::Ease::InOutQuad, t);
  // Halfway from (0, 0) to (100, 200) gives (25, 150).
  const Engine::Vector3 middle{from.x, to.y, (from.z + to.z) * 0.5f};
  const float u = 1.0f - s;
  return from * (u * u) + middle * (2.0f * u * s) + to * (s * s);
}

}  // namespace AppAssets::Scripts
