#include "platform/render/effect_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/transform.h"
#include "platform/render/particle_burst.h"
#include "platform/render/trail_ribbon.h"

namespace Engine::RenderDetail {
namespace {

constexpr int kShadowSegments = 12;
constexpr float kShadowCore = 0.35f;  // of the radius at full strength, then fading to the rim

}  // namespace

std::uint8_t ColorByte(float value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

void EffectGeometry::Add(const Vector3& p, const Color& color) {
  if (_vertices.size() < Capacity) {
    _vertices.push_back({p.x, p.y, p.z, ColorByte(color.r), ColorByte(color.g), ColorByte(color.b), ColorByte(color.a)});
  }
}

void EffectGeometry::Shadow(const Vector3& centre, Vector2 radius, float strength) {
  if (!Room(kShadowSegments * 9)) return;
  const Color core{0.0f, 0.0f, 0.0f, strength};
  const Color rim{0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < kShadowSegments; ++i) {
    const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kShadowSegments;
    const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kShadowSegments;
    const Vector3 d0{std::cos(a0) * radius.x, 0.0f, std::sin(a0) * radius.y};
    const Vector3 d1{std::cos(a1) * radius.x, 0.0f, std::sin(a1) * radius.y};
    const Vector3 in0 = centre + d0 * kShadowCore, in1 = centre + d1 * kShadowCore;
    const Vector3 out0 = centre + d0, out1 = centre + d1;
    Add(centre, core), Add(in0, core), Add(in1, core);
    Add(in0, core), Add(out0, rim), Add(out1, rim);
    Add(in0, core), Add(out1, rim), Add(in1, core);
  }
}

void EffectGeometry::Billboard(const Vector3& centre, float size, const Vector3& right, const Vector3& up,
                               const Color& color) {
  if (!Room(6)) return;
  const Vector3 x = right * (size * 0.5f), y = up * (size * 0.5f);
  const Vector3 a = centre - x - y, b = centre + x - y, c = centre + x + y, d = centre - x + y;
  Add(a, color), Add(b, color), Add(c, color);
  Add(a, color), Add(c, color), Add(d, color);
}

// Shrinking as they fall.
void EffectGeometry::Burst(const ParticleBurst& burst, const Vector3& right, const Vector3& up) {
  const auto age = static_cast<float>(burst.Age());
  const float size = burst.ParticleSize(age);
  if (size <= 0.0f) return;
  const Vector3 origin = burst.GetTransform().Position();
  for (int i = 0; i < burst.count; ++i) Billboard(burst.ParticlePosition(i, age, origin), size, right, up, burst.color);
}

// Narrowing and fading with age. A spinning card's points zig-zag from frame to frame, so the
// ribbon runs through each point averaged with its neighbours, and it is turned across the line
// from its newest point to its oldest as the camera sees it (a side taken point by point would
// fold it over itself).
void EffectGeometry::Ribbon(const TrailRibbon& ribbon, const Vector3& eye, double now) {
  int count = 0;
  while (count < ribbon.Count() && (count < 2 || ribbon.Fade(now - ribbon.At(count - 1).time) > 0.0f)) ++count;
  if (count < 2 || !Room(static_cast<std::size_t>(count - 1) * 6)) return;
  const Vector3 head = ribbon.At(0).position;
  Vector3 side = glm::cross(head - ribbon.At(count - 1).position, eye - head);
  if (glm::length(side) < 1e-6f) return;  // seen end on
  side = glm::normalize(side) * (ribbon.width * 0.5f);
  Vector3 previousLeft{0.0f}, previousRight{0.0f};
  Color previousColor{};
  for (int i = 0; i < count; ++i) {
    // The head stays where the object is; the rest are smoothed over up to nine points.
    const int reach = std::min({i, count - 1 - i, 4});
    Vector3 centre{0.0f};
    for (int k = i - reach; k <= i + reach; ++k) centre += ribbon.At(k).position;
    centre /= static_cast<float>(2 * reach + 1);
    const float fade = ribbon.Fade(now - ribbon.At(i).time);
    const Color color{ribbon.color.r, ribbon.color.g, ribbon.color.b, ribbon.color.a * fade * fade};
    const Vector3 left = centre - side * fade, right = centre + side * fade;
    if (i > 0) {
      Add(previousLeft, previousColor), Add(previousRight, previousColor), Add(right, color);
      Add(previousLeft, previousColor), Add(right, color), Add(left, color);
    }
    previousLeft = left, previousRight = right, previousColor = color;
  }
}

}  // namespace Engine::RenderDetail
