#include "duel/arena_bounds.h"

#include <sstream>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "duel/card.h"
#include "duel/card_spawner.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/trace/trace.h"
#include "services/pooling_system.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using GameAssets::Scripts::PoolingSystem;

namespace {

// A pool of one card whose template starts kinematic, with its trigger and trail on.
class Arena : public TestSupport::RuntimeTest {
protected:
  Arena() {
    SceneObject& root = cardTemplate.Root();
    auto& body = root.AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& box = root.AddComponent<BoxCollider>();
    box.isTrigger = true;
    auto& card = root.AddComponent<Card>();
    card.rigidbody = &body;
    card.colliders = {&box};
    card.trailRoot = root.CreateChild("Trail");
    root.AddComponent<ArenaBounds>();

    SceneObject& services = scene.CreateObject("Services");
    services.SetActive(false);
    pool = &services.AddComponent<PoolingSystem>();
    pool->poolingItems = {{&cardTemplate, 1}};
    spawner = &services.AddComponent<CardSpawner>();
    spawner->cardTemplate = &cardTemplate;
    services.SetActive(true);
  }

  // A card out of the pool, thrown loose (dynamic, trail off as if it had stuck once) from `at`.
  SceneObject& Thrown(const Vector3& at, const Vector3& velocity) {
    SceneObject* object = spawner->Spawn();
    EXPECT_NE(object, nullptr);
    object->GetTransform().SetParent(nullptr);
    object->GetTransform().SetPosition(at);
    Card& card = *object->GetComponent<Card>();
    card.Rigidbody()->SetIsKinematic(false);
    card.Rigidbody()->SetVelocity(velocity);
    card.trailRoot->SetActive(false);
    return *object;
  }

  Template cardTemplate{"Card"};
  PoolingSystem* pool = nullptr;
  CardSpawner* spawner = nullptr;
};

TEST_F(Arena, TheBoxHoldsItsCornersAndNothingBeyond) {
  ArenaBounds bounds;
  const struct {
    Vector3 point;
    bool inside;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, true},       {{15.0f, -2.0f, 65.0f}, true},  {{0.0f, -2.1f, 10.0f}, false},
      {{0.0f, 1.0f, 65.5f}, false},     {{0.0f, 1.0f, -30.5f}, false}, {{-15.5f, 1.0f, 10.0f}, false},
      {{0.0f, 999.0f, 10.0f}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bounds.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
  }
}

struct LeaveCase {
  const char* name;
  Vector3 from;
  Vector3 velocity;
};

// Named by its case, so test listings read the same on every run.
void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class CardsLeaving : public Arena, public ::testing::WithParamInterface<LeaveCase> {};

// A missed card falls through the floor or flies past an end: it comes back to the pool as new,
// and the next spawn hands out that same copy instead of growing the pool.
TEST_P(CardsLeaving, GoBackToThePoolReadyForTheNextThrow) {
  SceneObject& card = Thrown(GetParam().from, GetParam().velocity);
  std::ostringstream trace;
  {
    TraceSession session(trace);
    Frames(240);
  }
  EXPECT_FALSE(card.ActiveSelf());
  EXPECT_EQ(card.Parent(), &pool->GetSceneObject());
  EXPECT_NE(trace.str().find("\"kind\":\"card.leave\",\"card\":\"Card\""), std::string::npos) << trace.str();
  Card& state = *card.GetComponent<Card>();
  EXPECT_TRUE(state.Rigidbody()->IsKinematic());
  EXPECT_EQ(state.Rigidbody()->Velocity(), Vector3(0.0f));
  EXPECT_TRUE(state.colliders[0]->Enabled());
  EXPECT_TRUE(state.trailRoot->ActiveSelf());
  EXPECT_EQ(spawner->Spawn(), &card);
  EXPECT_EQ(pool->PooledItems()[0].size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Arena, CardsLeaving,
                         ::testing::Values(LeaveCase{"BelowTheFloor", {0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 0.0f}},
                                           LeaveCase{"PastTheFarEnd", {0.0f, 1.0f, 60.0f}, {0.0f, 12.0f, 30.0f}},
                                           LeaveCase{"PastTheNearEnd", {0.0f, 1.0f, -25.0f}, {0.0f, 12.0f, -30.0f}}),
                         [](const auto& param) { return std::string(param.param.name); });

// A card that a wall stopped drops through the floor with its colliders off, and comes back as
// it was thrown: not stopped, its gravity off again.
TEST_F(Arena, ACardStoppedOnTheWayComesBackAsThrown) {
  SceneObject& object = Thrown({0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 20.0f});
  Card& card = *object.GetComponent<Card>();
  card.Rigidbody()->SetUseGravity(false);
  SceneObject& wall = scene.CreateObject("Wall");
  wall.GetTransform().SetPosition({0.0f, 1.0f, 12.0f});
  card.OnTriggerEnter(wall.AddComponent<BoxCollider>());
  ASSERT_TRUE(card.IsStopped());
  Frames(240);
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_FALSE(card.IsStopped());
  EXPECT_FALSE(card.Rigidbody()->UseGravity());
  EXPECT_TRUE(card.colliders[0]->Enabled());
  EXPECT_EQ(spawner->Spawn(), &object);
}

TEST_F(Arena, ACardStillInsideIsLeftAlone) {
  SceneObject& card = Thrown({0.0f, 5.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
  card.GetComponent<Card>()->Rigidbody()->SetUseGravity(false);
  Frames(60);
  EXPECT_TRUE(card.ActiveSelf());
}

}  // namespace
