// The physics step. Three figures, each against a goal:
//   - 100 dynamic boxes resting on a ground box: our whole frame of one fixed step (sync, Bullet's
//     step, write-back, gathering the 100 collision stays) against raw Bullet stepping the same 100
//     boxes in a btDiscreteDynamicsWorld set up here; goals 0.5 ms and 1.2×. At rest the boxes
//     sleep in both worlds, by the same rule. A second run puts a listener on every box, so the 100
//     stays are also delivered as collision records; a third keeps all 100 sliding (their velocity
//     set every step, in both worlds), so every step does the full work.
//   - 10 fast cards swept through 30 trigger parts: goal 50 µs per step.
//   - Bullet's allocations (64 blocks of object-like sizes taken, then freed) through the physics
//     module's pool against the same straight from malloc, alone and with two threads at once
//     (the main thread stepping while the cut's worker builds a hull).
//   - heap allocations per steady step, ours and Bullet's (Bullet's come from the physics module's
//     pool, whose chunks operator new counts): goal 0. The program fails if a steady step of ours allocates,
//     so the ctest smoke run guards it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/component.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/rigidbody.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"

namespace {

using namespace Engine;

constexpr double Step = 1.0 / 60.0;
constexpr int Grid = 10;  // 10 × 10 boxes
constexpr int SettleSteps = 120;

// The sliding boxes' velocity at a step: half a unit a second along x, turning every two seconds.
Vector3 SlideVelocity(std::int64_t step) { return Vector3((step / 120) % 2 == 0 ? 0.5f : -0.5f, 0.0f, 0.0f); }

std::uint64_t Allocations() { return BenchSupport::AllocationCount(); }

double g_worstOwnAllocationsPerStep = 0.0;

Vector3 GridPosition(int i) {
  return Vector3(1.5f * static_cast<float>(i % Grid) - 7.0f, 0.5f, 1.5f * static_cast<float>(i / Grid) - 7.0f);
}

template <class StepFn>
void RunCounted(benchmark::State& state, StepFn&& step, bool own) {
  std::uint64_t allocations = 0;
  for (auto _ : state) {
    const std::uint64_t before = Allocations();
    step();
    allocations += Allocations() - before;
  }
  const double perStep = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs/step"] = benchmark::Counter(perStep);
  if (own && perStep > g_worstOwnAllocationsPerStep) g_worstOwnAllocationsPerStep = perStep;
}

// Counts the collision stays it hears, as a game's contact raiser would look at each.
class StayCounter final : public Component {
public:
  void OnCollisionStay(const Collision& collision) override {
    stays += collision.contacts.size();
    benchmark::DoNotOptimize(stays);
  }
  std::size_t stays = 0;
};

std::vector<Rigidbody*> BuildBoxes(Scene& scene, bool listening) {
  std::vector<Rigidbody*> bodies;
  SceneObject& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition(Vector3(0.0f, -0.5f, 0.0f));
  ground.AddComponent<BoxCollider>().size = Vector3(40.0f, 1.0f, 40.0f);
  for (int i = 0; i < Grid * Grid; ++i) {
    SceneObject& box = scene.CreateObject("Box" + std::to_string(i));
    box.GetTransform().SetPosition(GridPosition(i));
    box.AddComponent<BoxCollider>();
    Rigidbody& body = box.AddComponent<Rigidbody>();
    body.angularDrag = 0.0f;
    bodies.push_back(&body);
    if (listening) box.AddComponent<StayCounter>();
  }
  return bodies;
}

void BM_OurStep100Bodies(benchmark::State& state) {
  Runtime runtime;
  runtime.GetClock().fixedDeltaTime = Step;
  BuildBoxes(runtime.Scenes().CreateScene("Bench"), false);
  for (int i = 0; i < SettleSteps; ++i) runtime.Frame(Step);
  RunCounted(state, [&] { runtime.Frame(Step); }, true);
}
BENCHMARK(BM_OurStep100Bodies)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The same with a component on every box that reads each collision stay and its contact points:
// what delivering 100 collision records a step costs on top.
void BM_OurStep100BodiesWithListeners(benchmark::State& state) {
  Runtime runtime;
  runtime.GetClock().fixedDeltaTime = Step;
  BuildBoxes(runtime.Scenes().CreateScene("Bench"), true);
  for (int i = 0; i < SettleSteps; ++i) runtime.Frame(Step);
  RunCounted(state, [&] { runtime.Frame(Step); }, true);
}
BENCHMARK(BM_OurStep100BodiesWithListeners)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_OurStep100SlidingBodies(benchmark::State& state) {
  Runtime runtime;
  runtime.GetClock().fixedDeltaTime = Step;
  const std::vector<Rigidbody*> bodies = BuildBoxes(runtime.Scenes().CreateScene("Bench"), false);
  for (int i = 0; i < SettleSteps; ++i) runtime.Frame(Step);
  std::int64_t step = 0;
  RunCounted(state, [&] {
    const Vector3 velocity = SlideVelocity(step++);
    for (Rigidbody* body : bodies) body->SetVelocity(velocity);
    runtime.Frame(Step);
  }, true);
}
BENCHMARK(BM_OurStep100SlidingBodies)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// The peer: the same ground and boxes straight in Bullet, stepped the way our world steps, with
// the same sleeping rule (or kept sliding).
void RawBulletStep100Bodies(benchmark::State& state, bool sliding) {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher(&configuration);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
  world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
  btBoxShape groundShape(btVector3(20.0f, 0.5f, 20.0f));
  btCollisionObject ground;
  ground.setCollisionShape(&groundShape);
  ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
  world.addCollisionObject(&ground);
  btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
  btVector3 inertia;
  boxShape.calculateLocalInertia(1.0f, inertia);
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  for (int i = 0; i < Grid * Grid; ++i) {
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &boxShape, inertia);
    auto body = std::make_unique<btRigidBody>(info);
    const Vector3 at = GridPosition(i);
    body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    body->setSleepingThresholds(0.08f, 0.1f);
    world.addRigidBody(body.get());
    bodies.push_back(std::move(body));
  }
  gDeactivationTime = 0.8f;
  const auto dt = static_cast<btScalar>(Step);
  for (int i = 0; i < SettleSteps; ++i) world.stepSimulation(dt, 0, dt);
  std::int64_t step = 0;
  RunCounted(state, [&] {
    if (sliding) {
      const Vector3 velocity = SlideVelocity(step++);
      for (auto& body : bodies) {
        body->activate(true);
        body->setLinearVelocity(btVector3(velocity.x, velocity.y, velocity.z));
      }
    }
    world.stepSimulation(dt, 0, dt);
  }, false);
  for (auto& body : bodies) world.removeRigidBody(body.get());
  world.removeCollisionObject(&ground);
}
void BM_RawBulletStep100Bodies(benchmark::State& state) { RawBulletStep100Bodies(state, false); }
void BM_RawBulletStep100SlidingBodies(benchmark::State& state) { RawBulletStep100Bodies(state, true); }
BENCHMARK(BM_RawBulletStep100SlidingBodies)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawBulletStep100Bodies)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Ten cards 0.05 thick at 60 units a second, each through its own row of three trigger parts
// 1 unit thick (30 parts), in 0.02 s steps; a card past its row is put back at the start.
void BM_FastCardsThroughTriggerParts(benchmark::State& state) {
  Runtime runtime;
  runtime.GetClock().fixedDeltaTime = 0.02;
  Scene& scene = runtime.Scenes().CreateScene("Bench");
  std::vector<Rigidbody*> cards;
  for (int lane = 0; lane < 10; ++lane) {
    const float x = 3.0f * static_cast<float>(lane);
    for (int i = 0; i < 3; ++i) {
      SceneObject& part = scene.CreateObject("Part");
      part.GetTransform().SetPosition(Vector3(x, 0.0f, 3.0f + static_cast<float>(i)));
      auto& box = part.AddComponent<BoxCollider>();
      box.size = Vector3(2.0f, 2.0f, 1.0f);
      box.isTrigger = true;
    }
    SceneObject& card = scene.CreateObject("Card");
    card.GetTransform().SetPosition(Vector3(x, 0.0f, 0.0f));
    card.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.9f, 0.05f);
    auto& body = card.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.angularDrag = 0.0f;
    cards.push_back(&body);
  }
  auto frame = [&] {
    for (Rigidbody* card : cards) {
      if (card->Position().z > 7.0f || card->Velocity().z < 1.0f) {
        card->SetPosition(Vector3(card->Position().x, 0.0f, 0.0f));
        card->SetVelocity(Vector3(0.0f, 0.0f, 60.0f));
      }
    }
    runtime.Frame(0.02);
  };
  for (int i = 0; i < 50; ++i) frame();
  RunCounted(state, frame, true);
}
BENCHMARK(BM_FastCardsThroughTriggerParts)->Unit(benchmark::kMicrosecond)->Repetitions(7)->ReportAggregatesOnly(true);

// Sizes like those of Bullet's proxies, tree nodes, pairs, shapes and manifolds.
constexpr std::size_t kBlockSizes[] = {48, 64, 96, 112, 176, 256, 416, 800};
constexpr int kBlocksPerBatch = 64;

template <typename Allocate, typename Free>
void AllocateAndFreeBatches(benchmark::State& state, Allocate allocate, Free release) {
  void* blocks[kBlocksPerBatch];
  for (auto _ : state) {
    for (int i = 0; i < kBlocksPerBatch; ++i) blocks[i] = allocate(kBlockSizes[i % std::size(kBlockSizes)]);
    benchmark::DoNotOptimize(blocks);
    for (int i = kBlocksPerBatch - 1; i >= 0; --i) release(blocks[i]);
  }
}

void BM_BulletPoolBatch(benchmark::State& state) {
  // Holding the reserve as a world does, so the chunks stay between batches.
  PhysicsInternal::BulletMemoryUser user;
  AllocateAndFreeBatches(state, [](std::size_t size) { return btAlignedAlloc(size, 16); },
                         [](void* block) { btAlignedFree(block); });
}
void BM_MallocBatch(benchmark::State& state) {
  AllocateAndFreeBatches(state, [](std::size_t size) { return std::malloc(size); },
                         [](void* block) { std::free(block); });
}
void BM_BulletPoolBatchTwoThreads(benchmark::State& state) { BM_BulletPoolBatch(state); }
void BM_MallocBatchTwoThreads(benchmark::State& state) { BM_MallocBatch(state); }
BENCHMARK(BM_BulletPoolBatch)->Unit(benchmark::kNanosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_BulletPoolBatchTwoThreads)->Threads(2)->Unit(benchmark::kNanosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MallocBatch)->Unit(benchmark::kNanosecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_MallocBatchTwoThreads)->Threads(2)->Unit(benchmark::kNanosecond)->Repetitions(7)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;
  const double ours = reporter.Median("BM_OurStep100Bodies");
  const double peer = reporter.Median("BM_RawBulletStep100Bodies");
  if (ours > 0.0 && peer > 0.0) {
    std::printf("100 bodies: our step median %.1f us, %.2f x raw Bullet (%.1f us)%s\n", ours, ours / peer, peer,
                reporter.Repeated() ? "" : " (single runs)");
  }
  const double listened = reporter.Median("BM_OurStep100BodiesWithListeners");
  if (listened > 0.0 && peer > 0.0) {
    std::printf("100 bodies, a listener on each: median %.1f us, %.2f x raw Bullet\n", listened, listened / peer);
  }
  const double sliding = reporter.Median("BM_OurStep100SlidingBodies");
  const double slidingPeer = reporter.Median("BM_RawBulletStep100SlidingBodies");
  if (sliding > 0.0 && slidingPeer > 0.0) {
    std::printf("100 sliding bodies: our step median %.1f us, %.2f x raw Bullet (%.1f us)\n", sliding,
                sliding / slidingPeer, slidingPeer);
  }
  const double cards = reporter.Median("BM_FastCardsThroughTriggerParts");
  if (cards > 0.0) std::printf("10 fast cards through 30 trigger parts: median %.1f us per step\n", cards);
  const double pool = reporter.Median("BM_BulletPoolBatch");
  const double heap = reporter.Median("BM_MallocBatch");
  if (pool > 0.0 && heap > 0.0) {
    std::printf("64 Bullet-sized blocks taken and freed: pool median %.0f ns, %.2f x malloc (%.0f ns)\n", pool,
                pool / heap, heap);
  }
  const double pool2 = reporter.Median("BM_BulletPoolBatchTwoThreads");
  const double heap2 = reporter.Median("BM_MallocBatchTwoThreads");
  if (pool2 > 0.0 && heap2 > 0.0) {
    std::printf("  two threads at once: pool median %.0f ns, %.2f x malloc (%.0f ns)\n", pool2, pool2 / heap2, heap2);
  }
  if (g_worstOwnAllocationsPerStep > 0.0) {
    std::fprintf(stderr, "a steady physics step allocated (%.3f allocations per step); expected none\n",
                 g_worstOwnAllocationsPerStep);
    return 1;
  }
  return 0;
}
