#pragma once

#include "platform/core/component.h"
#include <cstdint>

#include "platform/core/math.h"

namespace Engine {

// A burst of small pieces flying out from the object and falling, for hit effects (a splash, a
// pop). It starts anew each time the object is enabled, so a pooled effect bursts on every use.
// Nothing moves per frame: each particle's place is worked out from the time since the start, so
// a burst costs nothing until it is drawn, and the same burst looks the same every run.
class ParticleBurst final : public Cloneable<ParticleBurst> {
public:
  // Authored.
  int count = 16;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float speed = 3.0f;      // world units a second, outward and up
  float lifetime = 0.6f;   // game seconds
  float size = 0.08f;      // a particle's edge, world units, shrinking to 0 over the lifetime
  float gravity = 9.81f;   // world units a second squared, down

  void OnEnable() override;

  // Game seconds since the burst started.
  double Age() const;
  bool Playing() const { return Age() < lifetime; }
  // Where particle i is and how big, at an age, from the object's world position.
  Vector3 ParticlePosition(int index, float age, const Vector3& origin) const;
  float ParticleSize(float age) const;

private:
  double _start = -1e9;
  std::uint32_t _seed = 0;
  static inline std::uint32_t s_bursts = 0;
};

}  // namespace Engine
