/*
 * Checks how VFXSpawner takes splashes and pops from a PoolingSystem, places them, and how they
 * become free again. The fixture builds a pool with one copy of each template, and the tests
 * follow those copies through PooledItems while frames advance the clock. A plain splash stays
 * active until other code switches it off, whereas a pop or a splash with an EffectLifetime
 * deactivates itself after a stretch of game time. An inactive copy is what the next request
 * reuses, so the copy counts show whether the pool had to grow.
 */
#include "presentation/vfx_spawner.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "presentation/effect_lifetime.h"
#include "services/pooling_system.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using GameAssets::Scripts::PoolingSystem;
using TestSupport::RuntimeTest;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A pool with one splash and one pop, and the spawner that asks it for them.
class Effects : public RuntimeTest {
protected:
  // The pool's object is inactive until its entries are set, since activation is when it makes the
  // copies. The child has to be on the pop template by then, or the pooled copy would lack it.
  Effects() {
    pop.Root().CreateChild("Burst").GetTransform().SetLocalScale({0.2f, 0.2f, 0.2f});
    SceneObject& poolObject = scene.CreateObject("Pool");
    poolObject.SetActive(false);
    pool = &poolObject.AddComponent<PoolingSystem>();
    // The order here fixes the entry numbers passed to Item and Copies: 0 is the splash, 1 is the
    // pop.
    pool->poolingItems = {{&splash, 1}, {&pop, 1}};
    poolObject.SetActive(true);
    spawner = &scene.CreateObject("Effects").AddComponent<VFXSpawner>();
    spawner->bottleSplashVFX = &splash;
    spawner->popTemplate = &pop;
  }

  // Game seconds, in frames of 1/60 s of real time.
  void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

  SceneObject& Item(std::size_t entry, std::size_t index) { return *pool->PooledItems()[entry][index].Get(); }
  std::size_t Copies(std::size_t entry) { return pool->PooledItems()[entry].size(); }

  Template splash{"BottleSplash"};
  Template pop{"Pop"};
  PoolingSystem* pool = nullptr;
  VFXSpawner* spawner = nullptr;
};

TEST_F(Effects, ASplashStaysInUseUntilSomethingElseDeactivatesItAndIsThenReused) {
  EXPECT_EQ(VFXSpawner::Instance.Get(), spawner);
  spawner->PlayBottleSplashVFX({1.0f, 2.0f, 3.0f});
  SceneObject& first = Item(0, 0);
  EXPECT_TRUE(first.ActiveSelf());
  ExpectNear(first.GetTransform().Position(), {1.0f, 2.0f, 3.0f});
  Seconds(5.0);
  EXPECT_TRUE(first.ActiveSelf());

  // While the first plays, the next splash takes a further item.
  spawner->PlayBottleSplashVFX({4.0f, 0.0f, 0.0f});
  EXPECT_EQ(Copies(0), 2u);

  first.SetActive(false);
  spawner->PlayBottleSplashVFX({0.0f, 0.0f, 9.0f});
  EXPECT_EQ(Copies(0), 2u);
  EXPECT_TRUE(first.ActiveSelf());
  ExpectNear(first.GetTransform().Position(), {0.0f, 0.0f, 9.0f});
}

TEST_F(Effects, APopSwellsToOneAndBackThenReturnsToThePoolForTheNextHit) {
  // The second pass must find the count still at one and the child back at 0.2, which shows that a
  // finished pop leaves its item ready for another use.
  for (int use = 0; use < 2; ++use) {
    SCOPED_TRACE(use == 0 ? "first use" : "the same item reused");
    spawner->SpawnPop({0.0f, 1.0f, 5.0f});
    ASSERT_EQ(Copies(1), 1u);
    SceneObject& item = Item(1, 0);
    const Transform& burst = item.Child(0).GetTransform();
    EXPECT_TRUE(item.ActiveSelf());
    ExpectNear(item.GetTransform().Position(), {0.0f, 1.0f, 5.0f});
    ExpectNear(burst.LocalScale(), {0.2f, 0.2f, 0.2f});
    Seconds(0.7);
    ExpectNear(burst.LocalScale(), {1.0f, 1.0f, 1.0f}, 1e-3f);
    // The swell and the shrink take 0.7 s each. At 1.3 s the item is still active, and at 1.4 s it
    // has been switched off with its scale restored.
    Seconds(0.6);
    EXPECT_TRUE(item.ActiveSelf());
    Seconds(0.1);
    EXPECT_FALSE(item.ActiveSelf());
    ExpectNear(burst.LocalScale(), {0.2f, 0.2f, 0.2f});
  }
}

TEST_F(Effects, APopRunsOnGameTimeSoSlowMotionStretchesIt) {
  Time::SetTimeScale(0.3f);
  spawner->SpawnPop({});
  SceneObject& item = Item(1, 0);
  Seconds(1.4);
  EXPECT_TRUE(item.ActiveSelf());
  // At scale 0.3 the 1.4 game seconds last 1.4 / 0.3 = 4.67 real seconds. The 1.4 already run are
  // subtracted, and 0.05 is added as a margin.
  Seconds(1.4 / 0.3 - 1.4 + 0.05);
  EXPECT_FALSE(item.ActiveSelf());
}

TEST_F(Effects, TwoPopsAtOnceTakeTwoItemsAndBothComeBack) {
  spawner->SpawnPop({});
  spawner->SpawnPop({});
  ASSERT_EQ(Copies(1), 2u);
  Seconds(1.5);
  EXPECT_FALSE(Item(1, 0).ActiveSelf());
  EXPECT_FALSE(Item(1, 1).ActiveSelf());
}

TEST_F(Effects, ASplashWithALifetimeGoesBackOnItsOwnAndAnEarlyEndCancelsItsWait) {
  splash.Root().AddComponent<EffectLifetime>().duration = 1.0f;
  // A fresh pool, so that its copies carry the lifetime.
  SceneObject& poolObject = scene.CreateObject("Pool2");
  poolObject.SetActive(false);
  auto& second = poolObject.AddComponent<PoolingSystem>();
  second.poolingItems = {{&splash, 1}};
  // Activating this pool makes it the current instance, so the spawner's next request goes here
  // and not to the fixture's pool.
  poolObject.SetActive(true);
  SceneObject& item = *second.PooledItems()[0][0].Get();
  ASSERT_NE(item.GetComponent<EffectLifetime>(), nullptr);

  spawner->PlayBottleSplashVFX({});
  Seconds(0.9);
  EXPECT_TRUE(item.ActiveSelf());
  Seconds(0.2);
  EXPECT_FALSE(item.ActiveSelf());

  // Ended early and used again: the new use gets its whole second.
  spawner->PlayBottleSplashVFX({});
  Seconds(0.5);
  item.SetActive(false);
  spawner->PlayBottleSplashVFX({});
  // A wait left over from the first use would end 0.5 s into this one. Being active at 0.8 s shows
  // that it was cancelled, and the new wait then ends before 1.1 s.
  Seconds(0.8);
  EXPECT_TRUE(item.ActiveSelf());
  Seconds(0.3);
  EXPECT_FALSE(item.ActiveSelf());
}

}  // namespace
