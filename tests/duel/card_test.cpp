/*
 * Exercises a card's life from spawning in a hand, through a throw, to hitting a part, scenery or
 * the board. The fixture builds the shared surroundings (game manager, pool, effects, camera,
 * recorded haptics), and its helpers add characters, cards and parts to the scene. The tests
 * usually spawn a card for an owner, throw it, then call OnTriggerEnter themselves, so that the
 * moment of contact doesn't depend on the physics finding an overlap. Results are read from the
 * card's body, its owner's line count, the recorded haptics and the active effect copies under the
 * pool object. The owner has to be given by OnSpawned before a throw or a hit, because both depend
 * on its side and line.
 */
#include "duel/card.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/card_spawner.h"
#include "duel/character_animation_handler.h"
#include "duel/knife_sliceable_async.h"
#include "platform/core/random.h"
#include "platform/core/template.h"
#include "platform/core/transform.h"
#include "platform/media/haptics.h"
#include "platform/store/save_store.h"
#include "presentation/camera_controller.h"
#include "presentation/haptic_controller.h"
#include "presentation/vfx_spawner.h"
#include "services/pooling_system.h"
#include "session/game_manager.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using GameAssets::Scripts::GameConfigs;
using GameAssets::Scripts::PoolingSystem;
using ::testing::ElementsAre;

namespace {

// Scene and services shared by the card tests. The manager, pool and effects live for a whole
// test, so a test that loops over cases must reset or subtract what earlier cases left behind.
class Cards : public TestSupport::RuntimeTest {
protected:
  Cards() {
    manager.onGameStarted = &started;
    manager.onGameWon = &won;
    manager.onGameLost = &lost;
    manager.onGameEnded = &ended;
    configs.cardRotateForce = 3.0f;
    // Counts raises of the success event. The handler captures this fixture, and tests with
    // several cases set the counter back to zero before each throw.
    success.Subscribe([this](const Rx::Unit&) { ++successes; });
    pop.Root().CreateChild("Burst");

    SceneObject& services = scene.CreateObject("Services");
    // The object stays inactive while its components are added and filled in, so that they first
    // become active with their templates and pool entries already set.
    services.SetActive(false);
    auto& pool = services.AddComponent<PoolingSystem>();
    pool.poolingItems = {{&splash, 4}, {&pop, 2}};
    auto& effects = services.AddComponent<VFXSpawner>();
    effects.bottleSplashVFX = &splash;
    effects.popTemplate = &pop;
    services.AddComponent<GameAssets::Scripts::HapticController>();
    camera = &services.AddComponent<CameraController>();
    services.SetActive(true);
    poolObject = &services;
    // Drops anything recorded during set-up, so that a test starts from an empty list.
    haptics.played.clear();
  }

  Character& MakeCharacter(CharacterType type, int line = 1) {
    SceneObject& object = scene.CreateObject(type == CharacterType::Player ? "Player" : "AI");
    auto& handler = object.AddComponent<CharacterAnimationHandler>();
    auto& character = object.AddComponent<Character>();
    character.characterType = type;
    character.animationHandler = &handler;
    character.gameManager = &manager;
    for (int i = 1; i < line; ++i) character.OnHitTarget();
    return character;
  }

  // Builds a card by hand, outside the pool, in its state before a throw: kinematic, without
  // gravity, its collider a trigger. Having no gravity and no angular drag keeps the velocities
  // predictable in tests that run frames. The card has no owner until OnSpawned is called.
  Card& MakeCard() {
    SceneObject& object = scene.CreateObject("Card");
    object.SetTag("Slicer");
    auto& body = object.AddComponent<Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    body.angularDrag = 0.0f;
    auto& box = object.AddComponent<BoxCollider>();
    box.isTrigger = true;
    auto& knife = object.AddComponent<Knife>();
    auto& card = object.AddComponent<Card>();
    card.rigidbody = &body;
    card.gameConfigs = &configs;
    card.knife = &knife;
    card.onCardSuccess = &success;
    card.colliders = {&box};
    for (const char* look : {"Red", "Blue", "Gold"}) card.cardModels.emplace_back(object.CreateChild(look));
    card.trailRoot = object.CreateChild("Trail");
    return card;
  }

  // Goes through the same OnSpawned call as a card from the pool, so the card comes back parented
  // to the hand and with its owner set.
  Card& SpawnedCard(Character& owner) {
    Card& card = MakeCard();
    card.OnSpawned(hand.GetTransform(), owner);
    return card;
  }

  // A target part: a "Cutable" box with a kinematic body.
  Collider& MakePart(const std::string& name, bool base, const Vector3& position = {0.0f, 1.0f, 10.0f}) {
    SceneObject& object = scene.CreateObject(name);
    object.SetTag("Cutable");
    object.GetTransform().SetPosition(position);
    object.AddComponent<Rigidbody>().isKinematic = true;
    auto& box = object.AddComponent<BoxCollider>();
    object.AddComponent<KnifeSliceableAsync>().isBaseObject = base;
    return box;
  }

  // Counts the copies of a template now in use, by name and among the pool object's direct
  // children. Inactive copies are waiting in the pool and don't count, nor does a copy that has
  // been moved under another parent.
  int ActiveCopies(const Template& of) const {
    int active = 0;
    for (const auto& child : poolObject->Children()) {
      if (child->Name() == of.Name() && child->ActiveSelf()) ++active;
    }
    return active;
  }

  // Declaration order matters from here on: the store and the haptics backend come before the
  // scopes that refer to them, and the events before the manager that points at them. Members are
  // destroyed in reverse, so the users go first.
  std::unique_ptr<SaveStore> store = SaveStore::OpenInMemory();
  SaveStore::CurrentScope storeScope{*store};
  HeadlessHapticsBackend haptics;
  HapticsBackendScope hapticsScope{haptics};
  Corvane::GameEvent started{"started"}, won{"won"}, lost{"lost"}, ended{"ended"}, success{"OnCardSuccess"};
  BraskGame::GameManager manager{"GameManager"};
  GameConfigs configs{"GameConfigs"};
  Template splash{"Splash"};
  Template pop{"Pop"};
  SceneObject* poolObject = nullptr;
  CameraController* camera = nullptr;
  SceneObject& hand = scene.CreateObject("Hand");
  int successes = 0;
};

TEST_F(Cards, EverySpawnShowsExactlyOneLookEachAboutAThirdOfTheTime) {
  // A fixed seed makes the 900 draws the same on each run, so the tolerance below can't fail by
  // chance.
  Random::InitState(7);
  Character& owner = MakeCharacter(CharacterType::AI);
  Card& card = MakeCard();
  std::array<int, 3> shown{};
  constexpr int spawns = 900;
  for (int i = 0; i < spawns; ++i) {
    // The same card is spawned again and again, so the look shown last time has to be switched off
    // for the count of active looks to stay at one.
    card.OnSpawned(hand.GetTransform(), owner);
    int active = 0;
    for (std::size_t look = 0; look < 3; ++look) {
      if (card.cardModels[look]->ActiveSelf()) {
        ++active;
        ++shown[look];
      }
    }
    ASSERT_EQ(active, 1);
  }
  // An even choice gives 300 of each look with a standard deviation of about 14, so 60 either way
  // is a wide margin that still catches a look that is favoured or left out.
  for (int count : shown) EXPECT_NEAR(count, spawns / 3, 60);
}

TEST_F(Cards, ASpawnedCardSitsAtTheHandsOriginAndOnlyThePlayersIsFollowed) {
  hand.GetTransform().SetPosition({1.0f, 2.0f, 3.0f});
  hand.GetTransform().SetEulerAngles({0.0f, 30.0f, 0.0f});
  Card& aiCard = MakeCard();
  // Starting far from the hand shows that spawning resets the local position, instead of keeping
  // the world pose when the card is parented.
  aiCard.GetTransform().SetPosition({9.0f, 9.0f, 9.0f});
  aiCard.OnSpawned(hand.GetTransform(), MakeCharacter(CharacterType::AI));
  EXPECT_EQ(aiCard.GetTransform().Parent(), &hand.GetTransform());
  EXPECT_EQ(aiCard.GetTransform().LocalPosition(), Vector3(0.0f));
  EXPECT_NEAR(aiCard.GetTransform().EulerAngles().y, 30.0f, 1e-3f);
  EXPECT_EQ(camera->CachedTarget(), nullptr) << "an opponent's card leaves the camera alone";

  Card& playerCard = SpawnedCard(MakeCharacter(CharacterType::Player));
  EXPECT_EQ(camera->CachedTarget(), &playerCard.GetTransform());
  EXPECT_EQ(playerCard.Owner()->CharacterType(), CharacterType::Player);
}

// The displacement (0, 2, 10) becomes the velocity (0, 4, 20). It is set at once, so no frame is
// needed before reading it.
TEST_F(Cards, ADirectThrowSetsTwiceTheDisplacementAsVelocity) {
  Card& card = SpawnedCard(MakeCharacter(CharacterType::AI));
  card.ThrowWithVelocity({0.0f, 2.0f, 10.0f});
  EXPECT_EQ(card.Rigidbody()->Velocity(), Vector3(0.0f, 4.0f, 20.0f));
}

TEST_F(Cards, BothThrowsLeaveTheCardRolledDynamicAndSpinningAboutItsOwnUpAxis) {
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "force");
    Card& card = SpawnedCard(MakeCharacter(CharacterType::AI));
    haptics.played.clear();
    if (direct) {
      card.ThrowWithVelocity({0.0f, 0.0f, 5.0f});
    } else {
      card.Throw({0.0f, 0.0f, 300.0f});
    }
    // Out of the hand, the card's world rotation is its own. The hand isn't rotated in this test,
    // so leaving it doesn't turn the card.
    card.GetTransform().SetParent(nullptr);
    const Quaternion thrown = card.GetTransform().Rotation();
    // The product is the identity when both rotations agree. Its Euler angles are then zero even
    // if the two quaternions have opposite signs, where comparing their components would fail.
    EXPECT_LT(glm::length(glm::eulerAngles(thrown * glm::inverse(FromEuler(Card::ThrowAngles)))), 1e-4f);
    EXPECT_FALSE(card.Rigidbody()->IsKinematic());
    EXPECT_THAT(haptics.played, ElementsAre(HapticKind::LightImpact));
    // A force becomes velocity only when a physics step applies it, so the frame has to run before
    // the velocity of the force throw is read.
    Frames();
    const Vector3 spin = card.Rigidbody()->AngularVelocity();
    ASSERT_GT(glm::length(spin), 0.0f);
    // Two unit vectors have a dot product of 1 only when they point the same way, so this checks
    // both the axis and the sense of the spin.
    EXPECT_NEAR(glm::dot(glm::normalize(spin), thrown * Axis::Up), 1.0f, 1e-3f);
    if (!direct) {
      // One continuous-force application: dv = F dt / m.
      EXPECT_NEAR(card.Rigidbody()->Velocity().z, 300.0f * static_cast<float>(HeadlessDriver::DefaultStep) / card.Rigidbody()->Mass(), 1e-3f);
    }
  }
}

TEST_F(Cards, OnlyThePlayersDirectThrowFromItsLastLineRaisesTheSuccess) {
  struct Case {
    const char* name;
    CharacterType side;
    int line;
    bool direct;
    int raised;
  };
  // The first case meets all three conditions, and the others break one each: the line twice, then
  // the kind of throw, then the side.
  const Case cases[] = {
      {"player, line 3, direct", CharacterType::Player, 3, true, 1},
      {"player, line 1, direct", CharacterType::Player, 1, true, 0},
      {"player, line 2, direct", CharacterType::Player, 2, true, 0},
      {"player, line 3, force", CharacterType::Player, 3, false, 0},
      {"opponent, line 3, direct", CharacterType::AI, 3, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    successes = 0;
    Card& card = SpawnedCard(MakeCharacter(c.side, c.line));
    if (c.direct) {
      card.ThrowWithVelocity({0.0f, 0.0f, 10.0f});
    } else {
      card.Throw({0.0f, 0.0f, 10.0f});
    }
    // Read with no frame in between, so the event has to be raised inside the throw call itself,
    // before the card has hit anything.
    EXPECT_EQ(successes, c.raised);
  }
}

// What a flying card does with a collider that is not the board: an ordinary part splashes and
// stops it (unless it lets cards through), solid scenery stops it without a splash, a body's
// collider or a trigger is let be.
TEST_F(Cards, SomethingInTheWayStopsTheCardSoItScoresNoMore) {
  struct Case {
    const char* name;
    bool cutable;
    bool body;
    bool trigger;
    int splashes;
    bool stops;
    bool letsThrough = false;
  };
  const Case cases[] = {
      {"ordinary part", true, true, false, 1, true},
      {"part that lets cards through", true, true, false, 1, false, true},
      {"wall", false, false, false, 0, true},
      {"a body that is no part", false, true, false, 0, false},
      {"trigger zone", false, false, true, 0, false},
  };
  float lane = 0.0f;  // each case apart from the others' leftovers
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lane += 10.0f;
    // Effects of earlier cases may still be active, so the checks below compare with the counts
    // taken here.
    const int splashed = ActiveCopies(splash);
    const int popped = ActiveCopies(pop);
    Character& owner = MakeCharacter(CharacterType::Player);
    Card& card = SpawnedCard(owner);
    card.ThrowWithVelocity({0.0f, 0.0f, 10.0f});
    card.GetTransform().SetParent(nullptr);
    card.GetTransform().SetPosition({lane, 1.0f, 7.8f});  // short of the part for the frames below
    haptics.played.clear();

    Collider* other = nullptr;
    if (c.cutable) {
      other = &MakePart("Bottle", false, {lane, 1.0f, 10.0f});
      // Set both ways in the test, so that the case doesn't depend on the component's default.
      other->GetComponent<KnifeSliceableAsync>()->stopsCards = !c.letsThrough;
    } else {
      SceneObject& object = scene.CreateObject("Other");
      object.GetTransform().SetPosition({lane, 1.0f, 10.0f});
      if (c.body) object.AddComponent<Rigidbody>().isKinematic = true;
      auto& box = object.AddComponent<BoxCollider>();
      box.isTrigger = c.trigger;
      other = &box;
    }
    Frames();
    // The contact is reported by hand, once, while the card is still short of the part.
    card.OnTriggerEnter(*other);
    EXPECT_EQ(ActiveCopies(splash) - splashed, c.splashes);
    EXPECT_EQ(ActiveCopies(pop), popped);
    EXPECT_EQ(card.IsStopped(), c.stops);
    EXPECT_FALSE(card.Rigidbody()->IsKinematic());
    EXPECT_EQ(card.GetTransform().Parent(), nullptr);
    EXPECT_TRUE(haptics.played.empty());
    const Vector3 velocity = card.Rigidbody()->Velocity();
    if (c.stops) {
      EXPECT_LT(velocity.z, 0.0f) << "it glances back off the face it hit";
      // The throw of 10 gives a speed of 20, and the card keeps the GlanceSpeed share of it in the
      // opposite direction. Gravity has just been switched on, but no step has run since, so it
      // hasn't changed the value yet.
      EXPECT_NEAR(velocity.z, -20.0f * Card::GlanceSpeed, 1e-3f);
      EXPECT_TRUE(card.Rigidbody()->UseGravity()) << "and drops";
      EXPECT_FALSE(card.trailRoot->ActiveSelf());
    } else {
      EXPECT_EQ(velocity, Vector3(0.0f, 0.0f, 20.0f));
      EXPECT_TRUE(card.trailRoot->ActiveSelf());
    }
    // Its colliders stay on through the step of the hit, so the part still cuts itself, and go
    // off by the next.
    EXPECT_TRUE(card.colliders[0]->Enabled());
    Frames();
    EXPECT_EQ(card.colliders[0]->Enabled(), !c.stops);

    card.OnTriggerEnter(MakePart("Board", true, {lane, 1.0f, 30.0f}));
    EXPECT_EQ(owner.LineCount(), c.stops ? 1 : 2) << "only a card nothing stopped scores";
    // The board makes a splash of its own when the card still counts. The part that lets cards
    // through therefore ends at 1 + 1 = 2 splashes, and the ordinary part stays at 1.
    EXPECT_EQ(ActiveCopies(splash) - splashed, c.splashes + (c.stops ? 0 : 1));
  }
}

TEST_F(Cards, EnteringABasePartSticksTheCardInItAndScoresForItsOwner) {
  Character& owner = MakeCharacter(CharacterType::Player);
  Card& card = SpawnedCard(owner);
  card.ThrowWithVelocity({0.0f, 0.0f, 10.0f});
  card.GetTransform().SetParent(nullptr);
  Frames(3);
  // The throw has recorded its own light impact, which must not mix with the heavy one expected
  // from the board.
  haptics.played.clear();
  Collider& base = MakePart("Board", true);
  // Noted before the hit, because the card must stay where it was when the contact came, not jump
  // to the part's origin.
  const Vector3 where = card.GetTransform().Position();
  card.OnTriggerEnter(base);

  EXPECT_FALSE(card.colliders[0]->Enabled());
  EXPECT_FALSE(card.trailRoot->ActiveSelf());
  EXPECT_TRUE(card.Rigidbody()->IsKinematic());
  EXPECT_EQ(card.GetTransform().Parent(), &base.GetTransform());
  EXPECT_LT(glm::length(card.GetTransform().Position() - where), 1e-4f) << "parented keeping its world pose";
  EXPECT_EQ(owner.LineCount(), 2);
  EXPECT_THAT(haptics.played, ElementsAre(HapticKind::HeavyImpact));

  // The wobble: 10 degrees more about x, reached after 0.8 s and kept.
  const float startX = card.GetTransform().LocalEulerAngles().x;
  // Sixty frames are one second, longer than the 0.8 s the turn takes, so the angle is read after
  // it has come to rest.
  Frames(60);
  EXPECT_NEAR(card.GetTransform().LocalEulerAngles().x, startX + 10.0f, 1e-2f);
  base.GetTransform().Translate({0.0f, 0.0f, 5.0f});
  EXPECT_NEAR(card.GetTransform().Position().z, where.z + 5.0f, 1e-3f) << "it moves with the part";
}

TEST_F(Cards, ThePlayersFirstTwoScoringHitsPopButNotTheDecisiveOneNorTheOpponents) {
  struct Case {
    const char* name;
    CharacterType side;
    int line;
    int pops;
  };
  const Case cases[] = {
      {"player, line 1", CharacterType::Player, 1, 1},
      {"player, line 2", CharacterType::Player, 2, 1},
      {"player, line 3", CharacterType::Player, 3, 0},
      {"opponent, line 1", CharacterType::AI, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames(120);  // the earlier pops have gone back to the pool
    ASSERT_EQ(ActiveCopies(pop), 0);
    Character& owner = MakeCharacter(c.side, c.line);
    Card& card = SpawnedCard(owner);
    card.ThrowWithVelocity({0.0f, 0.0f, 10.0f});
    card.OnTriggerEnter(MakePart("Board", true));
    EXPECT_EQ(ActiveCopies(pop), c.pops);
  }
  EXPECT_EQ(manager.IsGameEnded(), true) << "the player's hit from line 3 decided the duel";
}

// Follows one pooled copy through a throw, a hit and a second spawn. OnSpawned gives it a new hand
// and owner but doesn't undo what the hit did to its body, colliders and trail. The template here
// has no ArenaBounds.
TEST_F(Cards, APooledCardHandedOutAgainKeepsItsBodyCollidersAndTrail) {
  Template cardTemplate{"Card"};
  {
    SceneObject& root = cardTemplate.Root();
    root.SetTag("Slicer");
    auto& body = root.AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& box = root.AddComponent<BoxCollider>();
    box.isTrigger = true;
    auto& card = root.AddComponent<Card>();
    card.rigidbody = &body;
    card.colliders = {&box};
    card.trailRoot = root.CreateChild("Trail");
  }
  SceneObject& throwers = scene.CreateObject("Thrower");
  throwers.SetActive(false);
  auto& pool = throwers.AddComponent<PoolingSystem>();
  pool.poolingItems = {{&cardTemplate, 1}};
  auto& spawner = throwers.AddComponent<CardSpawner>();
  spawner.cardTemplate = &cardTemplate;
  throwers.SetActive(true);

  SceneObject* first = spawner.Spawn();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->ActiveSelf());
  Card& card = *first->GetComponent<Card>();
  card.OnSpawned(hand.GetTransform(), MakeCharacter(CharacterType::AI));
  card.ThrowWithVelocity({0.0f, 0.0f, 10.0f});
  card.OnTriggerEnter(MakePart("Board", true));
  // Switching the copy off is what makes it free again. It is still parented to the board, yet the
  // pool hands it out.
  first->SetActive(false);

  SceneObject* again = spawner.Spawn();
  // The pool holds one copy, so getting the same object back shows that it was reused and no
  // second one was made.
  ASSERT_EQ(again, first);
  card.OnSpawned(hand.GetTransform(), MakeCharacter(CharacterType::AI));
  EXPECT_TRUE(card.Rigidbody()->IsKinematic());
  EXPECT_FALSE(card.colliders[0]->Enabled());
  EXPECT_FALSE(card.trailRoot->ActiveSelf());

  CardSpawner& unpooled = scene.CreateObject("Other").AddComponent<CardSpawner>();
  Template stranger{"Stranger"};
  unpooled.cardTemplate = &stranger;
  EXPECT_EQ(unpooled.Spawn(), nullptr) << "no pool entry of that name, no card";
}

}  // namespace
