#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace Engine {
class ParticleBurst;
class TrailRibbon;
}

namespace Engine::RenderDetail {

struct EffectVertex {
  float x, y, z;
  std::uint8_t r, g, b, a;
};

// The blended world triangles a frame makes afresh: blob shadows, particles and ribbons, in one
// list of vertices coloured each their own. The list holds a fixed number of vertices; a shape
// that does not fit whole is left out, so a frame never allocates for them.
class EffectGeometry {
public:
  static constexpr std::size_t Capacity = 24576;

  EffectGeometry() { _vertices.reserve(Capacity); }

  void Clear() { _vertices.clear(); }
  const std::vector<EffectVertex>& Vertices() const { return _vertices; }

  // A soft dark disc on the ground around `centre`: a solid core, then a ring fading to nothing
  // at the rim.
  void Shadow(const Vector3& centre, Vector2 radius, float strength);
  // The burst's particles at its age: squares of its colour facing the camera (`right`, `up`).
  void Burst(const ParticleBurst& burst, const Vector3& right, const Vector3& up);
  // The ribbon through a trail's points as seen from `eye` at game time `now`.
  void Ribbon(const TrailRibbon& ribbon, const Vector3& eye, double now);

private:
  void Add(const Vector3& p, const Color& color);
  bool Room(std::size_t vertices) const { return _vertices.size() + vertices <= Capacity; }
  void Billboard(const Vector3& centre, float size, const Vector3& right, const Vector3& up, const Color& color);

  std::vector<EffectVertex> _vertices;
};

// A colour channel as a byte, 0 to 255.
std::uint8_t ColorByte(float value);

}  // namespace Engine::RenderDetail
