/*
 * Works out each particle's position and size directly from the burst's age, so no per-particle
 * state is kept. OnEnable sets the start time and seed that the other methods read. The renderer
 * takes Age once per burst and passes it to ParticleSize and ParticlePosition.
 */
#include "platform/render/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/assets/type_builder.h"
#include "platform/core/time.h"

namespace Engine {
namespace {

// A well-mixed number in 0..1 from a particle's index and the burst's seed.
float Hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return static_cast<float>(x & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

const TypeRegistration registration([] {
  RegisterComponent<ParticleBurst>("ParticleBurst")
      .Summary(
          "A burst of small pieces flying out and falling from the object, started each time it is enabled (hit "
          "effects); drawn in the window.")
      .Field("count", &ParticleBurst::count)
      .Field("color", &ParticleBurst::color)
      .Field("speed", &ParticleBurst::speed)
      .Field("lifetime", &ParticleBurst::lifetime)
      .Field("size", &ParticleBurst::size)
      .Field("gravity", &ParticleBurst::gravity);
});

}  // namespace

void ParticleBurst::OnEnable() {
  _start = Time::GameTime();
  // The shared counter gives each enabling its own seed, so bursts differ, yet repeat when objects
  // are enabled in the same order.
  _seed = ++s_bursts * 0x9E3779B9U;
}

double ParticleBurst::Age() const { return Time::GameTime() - _start; }

Vector3 ParticleBurst::ParticlePosition(int index, float age, const Vector3& origin) const {
  // Three hash inputs per particle, for turn, rise and pace; a stride of 3 keeps neighbours from
  // sharing any.
  const auto i = static_cast<std::uint32_t>(index) * 3U + _seed;
  const float around = Hash(i) * 2.0f * std::numbers::pi_v<float>;
  const float up = 0.3f + 0.7f * Hash(i + 1);  // mostly upward
  const float pace = speed * (0.5f + 0.5f * Hash(i + 2));
  // Keeps the direction at unit length: up 0.6 gives flat 0.8.
  const float flat = std::sqrt(std::max(0.0f, 1.0f - up * up));
  const Vector3 velocity = Vector3(std::cos(around) * flat, up, std::sin(around) * flat) * pace;
  return origin + velocity * age + Vector3(0.0f, -0.5f * gravity * age * age, 0.0f);
}

float ParticleBurst::ParticleSize(float age) const {
  // Also keeps the division below from dividing by zero.
  if (lifetime <= 0.0f) return 0.0f;
  return size * std::clamp(1.0f - age / lifetime, 0.0f, 1.0f);
}

}  // namespace Engine
