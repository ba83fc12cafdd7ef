/*
 * Runs the opponent's throws as a chain of scheduled calls in which each step sets up the next,
 * except that the throw itself waits for StartThrow to be called from outside the chain. Whether
 * the chain may go on hangs on `disposable`: once that is disposed, IsSilent() is true and no step
 * schedules another. Update works beside the chain, measuring the target's velocity that
 * StartThrow uses to aim ahead. The card, target and level pass between steps as members.
 */
#include "duel/ai_card_thrower.h"

#include <algorithm>

#include "duel/card_throw_trace.h"
#include "platform/assets/type_builder.h"
#include "platform/core/bits.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/rx/rx.h"
#include "platform/rx/scheduler.h"

namespace {

// An unset channel gives a default observable, so callers can chain Subscribe without a null test.
Engine::Rx::Observable<Engine::Rx::Unit> Stream(const Engine::Ref<Corvane::GameEvent>& channel) {
  const Corvane::GameEvent* event = channel.Get();
  return event ? event->AsObservable() : Engine::Rx::Observable<Engine::Rx::Unit>();
}

}  // namespace

void AICardThrower::Start() {
  // With no level system `currentLevel` stays empty, and SaveThrowValues then schedules nothing.
  if (const auto* system = gameLevelSystem.Get()) {
    currentLevel = Engine::RefCast<GameAssets::Scripts::Level::GameLevel>(
        Engine::Ref<BraskFramework::Game::LevelSystem::Level>(system->Current()));
  }
  SpawnCard();
  // Room for the parts up front, so gathering them at a round start does not grow the list.
  constexpr std::size_t kPartRoom = 32;
  std::size_t parts = 0;
  Engine::ForEachObjectOfType<ObjectSlicerSample>([&parts](ObjectSlicerSample&) { ++parts; });
  // Room for 32 parts or twice those counted now, whichever is more: 10 parts reserve 32, 20 parts
  // reserve 40.
  cutableObjects.reserve(std::max(kPartRoom, 2 * parts));
  Stream(onGameStart)
      .Subscribe([this](const Engine::Rx::Unit&) {
        // clear() keeps the capacity reserved above, so refilling allocates only if the parts
        // outgrow it.
        cutableObjects.clear();
        Engine::ForEachObjectOfType<ObjectSlicerSample>(
            [this](ObjectSlicerSample& part) { cutableObjects.emplace_back(part); });
      })
      .AddTo(disposable);
  // Drawn once here, so each start signal this component hears uses the same delay.
  firstThrowDelay = Engine::Random::Range(MinRandomDelay, MaxRandomDelay);
  // Outlives the session: a second start in the same scene asks again, into a stopped cycle.
  // Bound to the object, so each checks that this component is still there.
  const Engine::Ref<AICardThrower> self(this);
  Stream(onGameStart)
      .Subscribe([self](const Engine::Rx::Unit&) {
        if (AICardThrower* thrower = self.Get()) {
          Engine::Rx::Scheduler::Current().Schedule(thrower->firstThrowDelay, *thrower, &AICardThrower::FirstThrowDue,
                                                    0);
        }
      })
      .AddTo(GetSceneObject());
  Stream(onGameEnded)
      .Subscribe([self](const Engine::Rx::Unit&) {
        if (AICardThrower* thrower = self.Get()) thrower->disposable.Dispose();
      })
      .AddTo(GetSceneObject());
}

void AICardThrower::OnDisable() { disposable.Dispose(); }

void AICardThrower::OnDestroy() { disposable.Dispose(); }

void AICardThrower::SpawnCard() { currentCard = SpawnCardInHand(cardSpawner.Get(), hand.Get(), character.Get()); }

void AICardThrower::SaveThrowValues() {
  // Must come before the check below, which looks at the target chosen here.
  SetRandomTarget();
  const GameAssets::Scripts::Level::GameLevel* level = currentLevel.Get();
  // Without a target part or the level's tuning there is no throw to schedule: the cycle stops.
  if (!target || !level || IsSilent()) return;
  Engine::Rx::Scheduler::Current().Schedule(level->AIThrowInterval(), *this, &AICardThrower::ThrowDue, 0);
}

void AICardThrower::SetRandomTarget() {
  const int count = static_cast<int>(cutableObjects.size());
  const int i = Engine::Random::Range(0, count);
  // The bound check covers an empty list, where count is 0 and there is nothing to index. A listed
  // part that no longer exists also leaves the target null.
  const ObjectSlicerSample* part = i < count ? cutableObjects[static_cast<std::size_t>(i)].Get() : nullptr;
  target = part ? &part->GetTransform() : nullptr;
  // Forgets the previous target's motion; otherwise the next Update would take the distance
  // between the two parts for movement and produce a huge velocity.
  targetSeen = false;
  targetVelocity = Engine::Vector3(0.0f);
}

void AICardThrower::Update() {
  const Engine::Transform* aim = target.Get();
  if (!aim) return;
  const Engine::Vector3 position = aim->Position();
  const float step = Engine::Time::DeltaTime();
  // Needs an earlier position of the same target and a step above zero, which also avoids dividing
  // by zero. A part that moved 0.1 in 0.02 s has a velocity of 5 per second.
  if (targetSeen && step > 0.0f) targetVelocity = (position - targetLastPosition) / step;
  targetLastPosition = position;
  targetSeen = true;
}

void AICardThrower::StartThrow() {
  Card* card = currentCard.Get();
  const Engine::Transform* aim = target.Get();
  const GameAssets::Scripts::Level::GameLevel* level = currentLevel.Get();
  // If one of these is missing nothing is thrown, but the next card is still scheduled below, so
  // the cycle goes on.
  if (card && aim && level) {
    // Where the part will be as the card arrives: a direct throw covers its displacement in a
    // fixed time.
    const Engine::Vector3 p = aim->Position() + targetVelocity * (1.0f / Card::ThrowVelocityFactor);
    // The scatter is a half-width around the led point: with s at 0.5 and p.x at 2, x falls
    // between 1.5 and 2.5. Depth is not scattered.
    const float s = level->AIRandomThrowValue();
    const float x = Engine::Random::Range(p.x - s, p.x + s);
    const float y = Engine::Random::Range(p.y - s, p.y + s);
    // The throw vector starts at this object's position, not at the card's.
    card->ThrowWithVelocity(Engine::Vector3(x, y, p.z) - GetTransform().Position());
    TraceDirectThrow(*card);
    // Detached once thrown, so a moving parent no longer carries the card along.
    card->GetTransform().SetParent(nullptr, true);
  }
  const float pause = Engine::Random::Range(MinRandomDelay, MaxRandomDelay);
  // The pause rides with the call, so throws close together each keep their own.
  if (!IsSilent()) {
    // The callback's argument is a 32-bit integer, so the float travels as its raw bits and
    // PauseDue turns them back. An ordinary conversion would cut 0.1 down to 0.
    Engine::Rx::Scheduler::Current().Schedule(NextCardSeconds, *this, &AICardThrower::PauseDue,
                                              Engine::BitCast<std::uint32_t>(pause));
  }
}

// Scheduled calls rather than timer subscriptions, so a cycle allocates nothing. They go with
// this component; once the cycle is stopped one that comes due does nothing.
void AICardThrower::FirstThrowDue(Engine::Object& owner, std::uint32_t) {
  static_cast<AICardThrower&>(owner).SaveThrowValues();
}

// Schedules nothing itself: after the animation starts, the cycle continues only when StartThrow
// is called.
void AICardThrower::ThrowDue(Engine::Object& owner, std::uint32_t) {
  const AICardThrower& thrower = static_cast<AICardThrower&>(owner);
  if (thrower.IsSilent()) return;
  if (CharacterAnimationHandler* handler = thrower.animationHandler.Get()) handler->PlayThrowAnimation();
}

// The second of two waits. NextCardSeconds has already passed, so with the random pause the next
// card comes 1.1 to 4.1 s after the throw.
void AICardThrower::PauseDue(Engine::Object& owner, std::uint32_t pause) {
  AICardThrower& thrower = static_cast<AICardThrower&>(owner);
  if (thrower.IsSilent()) return;
  Engine::Rx::Scheduler::Current().Schedule(Engine::BitCast<float>(pause), thrower, &AICardThrower::NextCycleDue, 0);
}

void AICardThrower::NextCycleDue(Engine::Object& owner, std::uint32_t) {
  AICardThrower& thrower = static_cast<AICardThrower&>(owner);
  if (thrower.IsSilent()) return;
  // Until here `currentCard` still refers to the card already thrown; it is replaced before the
  // next throw is set up.
  thrower.SpawnCard();
  thrower.SaveThrowValues();
}

namespace {

// The summary repeats MinRandomDelay, MaxRandomDelay and NextCardSeconds as plain text, so a
// change to those constants has to be made there by hand as well. Of the fields, gameConfigs alone
// is not marked as required.
const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<AICardThrower>("AICardThrower")
      .Summary(
          "The opponent's thrower: from each session start, after a random 0.1 to 3.1 s, it picks a random target "
          "part, waits the level's aiThrowInterval, plays the throw animation and at its release frame throws "
          "straight at where the part will be as the card arrives (led by its velocity), scattered by the level's "
          "aiRandomThrowValue in x and y; 1 s plus another random "
          "pause later it takes a new card and goes on until the session ends.")
      .Field("gameConfigs", &AICardThrower::gameConfigs)
      .Field("hand", &AICardThrower::hand)
      .Required()
      .Field("cardSpawner", &AICardThrower::cardSpawner)
      .Required()
      .Field("onGameStart", &AICardThrower::onGameStart)
      .Required()
      .Field("onGameEnded", &AICardThrower::onGameEnded)
      .Required()
      .Field("animationHandler", &AICardThrower::animationHandler)
      .Required()
      .Field("gameLevelSystem", &AICardThrower::gameLevelSystem)
      .Required()
      .Field("character", &AICardThrower::character)
      .Required()
      .Operation("SpawnCard", &AICardThrower::SpawnCard)
      .Operation("SaveThrowValues", &AICardThrower::SaveThrowValues)
      .Operation("SetRandomTarget", &AICardThrower::SetRandomTarget)
      .Operation("StartThrow", &AICardThrower::StartThrow);
});

}  // namespace
