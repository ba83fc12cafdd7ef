#include "platform/render/particle_burst.h"

#include <gtest/gtest.h>

namespace Engine {
namespace {

TEST(ParticleBurst, FliesOutUpAndFallsBack) {
  ParticleBurst burst;
  burst.count = 24;
  burst.speed = 4.0f;
  burst.gravity = 9.81f;
  const Vector3 origin{1.0f, 2.0f, 3.0f};
  for (int i = 0; i < burst.count; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(burst.ParticlePosition(i, 0.0f, origin), origin);
    // Early on every particle is above the start and away from it.
    const Vector3 early = burst.ParticlePosition(i, 0.05f, origin);
    EXPECT_GT(early.y, origin.y);
    EXPECT_GT(glm::length(early - origin), 0.05f);
    // Gravity wins: two seconds in, each is far below where it started.
    EXPECT_LT(burst.ParticlePosition(i, 2.0f, origin).y, origin.y - 5.0f);
  }
  // Particles go different ways.
  EXPECT_GT(glm::length(burst.ParticlePosition(0, 0.2f, origin) - burst.ParticlePosition(1, 0.2f, origin)), 0.01f);
}

TEST(ParticleBurst, ShrinksToNothingOverItsLifetime) {
  ParticleBurst burst;
  burst.size = 0.2f;
  burst.lifetime = 0.5f;
  const struct {
    float age;
    float size;
  } cases[] = {{0.0f, 0.2f}, {0.25f, 0.1f}, {0.5f, 0.0f}, {3.0f, 0.0f}, {-1.0f, 0.2f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(burst.ParticleSize(c.age), c.size) << c.age;
  burst.lifetime = 0.0f;
  EXPECT_EQ(burst.ParticleSize(0.0f), 0.0f);
}

}  // namespace
}  // namespace Engine
