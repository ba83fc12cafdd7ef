/*
 * Moves a visitor in and out of a contact area and checks which raisers report it, in which frames
 * and with what log lines. ContactCase rows drive two parameterised suites, one for triggers and
 * one for collisions, which share Configure, Visit and Relative from the fixture. Listeners append
 * to deliveries, and the tests turn those absolute frames into offsets from the visitor's arrival
 * before comparing. The raiser has to be configured and given its listener before Visit runs the
 * frames. The last two tests cover switching a raiser off and destroying the visitor while a
 * delivery is pending.
 */
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/physics/physics_fixture.h"
#include "toolkit/contact_raisers.h"

using namespace BraskFramework::EventRaisers::TriggerEventRaisers;
using namespace BraskFramework::EventRaisers::CollisionEventRaisers;
using ::testing::Each;
using ::testing::ElementsAre;

namespace {

// One run of a listener: the frame it ran in and the name of the object it was handed.
struct Delivery {
  std::int64_t frame;
  std::string other;
};

enum class Moment { Enter, Stay, Exit };

// One contact raiser on a zone, one visitor that comes in at frame 2, stays three physics steps
// and leaves: which deliveries came, and in which frames.
struct ContactCase {
  const char* name;
  Moment moment;
  const char* raiserTag;   // nullptr: the default
  const char* visitorTag;  // nullptr: untagged
  float startDuration;
  std::vector<std::int64_t> frames;  // of the deliveries, counted from the frame of the visitor's arrival
};
// Makes a failing case print its name instead of the bytes of the struct.
void PrintTo(const ContactCase& c, std::ostream* os) { *os << c.name; }

class ContactRaiserTest : public TestSupport::PhysicsTest {
protected:
  // A null tag leaves the raiser's default in place, so those rows test the default itself. The
  // concrete type is kept in the return value, and the caller's pointer converts it to the shared
  // base.
  template <class Raiser>
  Raiser& Configure(Raiser& raiser, const ContactCase& c) {
    if (c.raiserTag) raiser.tag = c.raiserTag;
    raiser.startDuration = c.startDuration;
    return raiser;
  }
  // Runs the visit with `move` putting the visitor at a position; returns the arrival frame.
  std::int64_t Visit(Engine::SceneObject& visitor, const std::function<void(Engine::Vector3)>& move) {
    // One frame with the visitor still far away, so the contact begins at the move below and not
    // at setup.
    Frames(1);
    move(Engine::Vector3(0.0f));
    // The move takes effect in the next frame to run, hence the + 1. The visitor is then inside
    // for offsets 0, 1 and 2, and outside from offset 3.
    const std::int64_t arrival = Engine::Time::FrameCount() + 1;
    Frames(3);
    move(Engine::Vector3(0.0f, 0.0f, 20.0f));
    // Long enough for the slowest row to deliver: 0.5 s is 30 frames, and an exit first noticed at
    // offset 3 still has plenty left.
    Frames(40);
    (void)visitor;
    return arrival;
  }
  // Keeps the order of delivery, so an out-of-order delivery fails the comparison too. With
  // arrival in frame 2, a delivery in frame 3 becomes 1.
  std::vector<std::int64_t> Relative(std::int64_t arrival) const {
    std::vector<std::int64_t> frames;
    for (const Delivery& d : deliveries) frames.push_back(d.frame - arrival);
    return frames;
  }

  Engine::LogCapture logs;
  std::vector<Delivery> deliveries;
};

class TriggerRaisers : public ContactRaiserTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(TriggerRaisers, DeliverTheOtherColliderOfMatchingTagsAfterTheirDelay) {
  const ContactCase& c = GetParam();
  Engine::SceneObject& zone = Object("Zone");
  Box(zone, Engine::Vector3(2.0f), true);
  TriggerEventRaiser* raiser = nullptr;
  // The three classes share a base, so everything after the switch is the same for each moment.
  switch (c.moment) {
    case Moment::Enter: raiser = &Configure(zone.AddComponent<TriggerEnter>(), c); break;
    case Moment::Stay: raiser = &Configure(zone.AddComponent<TriggerStay>(), c); break;
    case Moment::Exit: raiser = &Configure(zone.AddComponent<TriggerExit>(), c); break;
  }
  raiser->AddListener([this](Engine::Collider& other) {
    deliveries.push_back({Engine::Time::FrameCount(), other.GetSceneObject().Name()});
  });
  Engine::SceneObject& visitor = Object("Visitor", Engine::Vector3(0.0f, 0.0f, 20.0f));
  if (c.visitorTag) visitor.SetTag(c.visitorTag);
  Box(visitor, Engine::Vector3(0.5f));
  // A kinematic body follows its transform, which lets the visit place it exactly without forces
  // moving it.
  Body(visitor, /*kinematic=*/true, false);
  const std::int64_t arrival =
      Visit(visitor, [&visitor](Engine::Vector3 at) { visitor.GetTransform().SetPosition(at); });
  EXPECT_EQ(Relative(arrival), c.frames);
  std::vector<std::string> others;
  for (const Delivery& d : deliveries) others.push_back(d.other);
  // Each also accepts an empty list, so rows that expect no delivery pass here and rely on the
  // frame comparison above.
  EXPECT_THAT(others, Each(std::string("Visitor")));
  // One log line per accepted contact, naming the raiser's full class and its object.
  EXPECT_EQ(logs.Lines().size(), c.frames.size());
  for (const Engine::LogLine& line : logs.Lines()) {
    EXPECT_EQ(line.context, "Zone");
    EXPECT_THAT(line.message, ::testing::StartsWith("[TriggerEventRaiser]: BraskFramework.EventRaisers.TriggerEventRaisers.Trigger"));
  }
}

// Offsets follow from the visit. Entering is noticed at 0 and delivered on the next frame, 1;
// staying is noticed at 1 and 2 and delivered at 2 and 3; leaving is noticed at 3 and delivered at
// 4. A delay replaces that single frame: 0.5 s gives 0 + 30 = 30, and 0.25 s gives 1 + 15 = 16 and
// 2 + 15 = 17.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerRaisers,
    ::testing::Values(ContactCase{"EnterUntaggedMeetsUntagged", Moment::Enter, nullptr, nullptr, 0.0f, {1}},
                      ContactCase{"EnterUntaggedIgnoresATaggedObject", Moment::Enter, nullptr, "Card", 0.0f, {}},
                      ContactCase{"EnterWithTheTag", Moment::Enter, "Card", "Card", 0.0f, {1}},
                      ContactCase{"EnterTagsCompareExactly", Moment::Enter, "Card", "card", 0.0f, {}},
                      ContactCase{"EnterATagIgnoresUntagged", Moment::Enter, "Card", nullptr, 0.0f, {}},
                      ContactCase{"EnterHalfASecondLater", Moment::Enter, "Card", "Card", 0.5f, {30}},
                      ContactCase{"StayEachStepEachOnTheNextFrame", Moment::Stay, "Card", "Card", 0.0f, {2, 3}},
                      ContactCase{"StayEachStepEachAfterItsDelay", Moment::Stay, nullptr, nullptr, 0.25f, {16, 17}},
                      ContactCase{"StayIgnoresOtherTags", Moment::Stay, "Card", "Target", 0.0f, {}},
                      ContactCase{"ExitAfterLeaving", Moment::Exit, "Card", "Card", 0.0f, {4}},
                      ContactCase{"ExitIgnoresOtherTags", Moment::Exit, nullptr, "Card", 0.0f, {}}),
    [](const auto& param) { return std::string(param.param.name); });

class CollisionRaisers : public ContactRaiserTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(CollisionRaisers, DeliverTheCollisionOfMatchingTagsAfterTheirDelay) {
  const ContactCase& c = GetParam();
  Engine::SceneObject& wall = Object("Wall");
  Box(wall, Engine::Vector3(2.0f));
  CollisionEventRaiser* raiser = nullptr;
  switch (c.moment) {
    case Moment::Enter: raiser = &Configure(wall.AddComponent<CollisionEnter>(), c); break;
    case Moment::Stay: raiser = &Configure(wall.AddComponent<CollisionStay>(), c); break;
    case Moment::Exit: raiser = &Configure(wall.AddComponent<CollisionExit>(), c); break;
  }
  raiser->onHappened.AddListener([this](const Engine::Collision& collision) {
    // A collision without an object is recorded under an empty name, which then fails the name
    // check instead of crashing the listener.
    deliveries.push_back({Engine::Time::FrameCount(), collision.gameObject ? collision.gameObject->Name() : ""});
  });
  Engine::SceneObject& visitor = Object("Visitor", Engine::Vector3(0.0f, 0.0f, 20.0f));
  if (c.visitorTag) visitor.SetTag(c.visitorTag);
  Box(visitor, Engine::Vector3(0.5f));
  Engine::Rigidbody& body = Body(visitor, false, false);
  const std::int64_t arrival = Visit(visitor, [&body](Engine::Vector3 at) {
    // This body is not kinematic, so speed picked up earlier would carry it away from the position
    // it is given.
    body.SetVelocity(Engine::Vector3(0.0f));
    body.GetTransform().SetPosition(at + Engine::Vector3(0.0f, 1.1f, 0.0f));  // resting on the wall's top
  });
  // Stops here when deliveries came and none were due, or the reverse, since the checks below
  // would say little.
  ASSERT_EQ(Relative(arrival).empty(), c.frames.empty());
  // The number of stay contacts depends on how the body settles, so for Stay only their presence
  // is checked.
  if (c.moment != Moment::Stay) {
    EXPECT_EQ(Relative(arrival), c.frames);
  }
  for (const Delivery& d : deliveries) EXPECT_EQ(d.other, "Visitor");
  // Compared with the deliveries and not with the row, because a Stay row does not fix their
  // number.
  EXPECT_EQ(logs.Lines().size(), deliveries.size());
  for (const Engine::LogLine& line : logs.Lines()) {
    EXPECT_THAT(line.message,
                ::testing::StartsWith("[CollisionEventRaiser]: BraskFramework.EventRaisers.CollisionEventRaisers.Collision"));
  }
}

// Timing is as for the triggers: enter at 1, exit at 4, half a second at 30. The {2} of
// StayWithTheTag only says that some delivery is expected.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollisionRaisers,
    ::testing::Values(ContactCase{"EnterUntaggedMeetsUntagged", Moment::Enter, nullptr, nullptr, 0.0f, {1}},
                      ContactCase{"EnterUntaggedIgnoresATaggedObject", Moment::Enter, nullptr, "Card", 0.0f, {}},
                      ContactCase{"EnterWithTheTag", Moment::Enter, "Card", "Card", 0.0f, {1}},
                      ContactCase{"EnterHalfASecondLater", Moment::Enter, "Card", "Card", 0.5f, {30}},
                      ContactCase{"StayWithTheTag", Moment::Stay, "Card", "Card", 0.0f, {2}},
                      ContactCase{"StayIgnoresOtherTags", Moment::Stay, "Card", "Target", 0.0f, {}},
                      ContactCase{"ExitAfterLeaving", Moment::Exit, "Card", "Card", 0.0f, {4}},
                      ContactCase{"ExitIgnoresOtherTags", Moment::Exit, nullptr, "Card", 0.0f, {}}),
    [](const auto& param) { return std::string(param.param.name); });

using ContactSwitch = ContactRaiserTest;

// Disabling stops new contacts from being accepted but leaves an accepted one to run. The colour
// goes from green to red with the switch.
TEST_F(ContactSwitch, DisablingKeepsAScheduledDeliveryAndIgnoresLaterContactsUntilEnabled) {
  Engine::SceneObject& zone = Object("Zone");
  Box(zone, Engine::Vector3(2.0f), true);
  auto& raiser = zone.AddComponent<TriggerEnter>();
  raiser.startDuration = 0.5f;
  EXPECT_EQ(raiser.GetColor(), Engine::Color(0.0f, 1.0f, 0.0f, 1.0f));
  int runs = 0;
  raiser.AddListener([&runs](Engine::Collider&) { ++runs; });
  Engine::SceneObject& visitor = Object("Visitor", Engine::Vector3(0.0f, 0.0f, 20.0f));
  Box(visitor, Engine::Vector3(0.5f));
  Body(visitor, true, false);
  Frames(1);
  visitor.GetTransform().SetPosition(Engine::Vector3(0.0f));
  // Exactly one frame: the contact is accepted, while its delivery is still about 30 frames away.
  Frames(1);
  raiser.DisableEvent();
  EXPECT_EQ(raiser.GetColor(), Engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  visitor.GetTransform().SetPosition(Engine::Vector3(0.0f, 0.0f, 20.0f));  // leaves before its delivery
  Frames(40);
  EXPECT_EQ(runs, 1);
  visitor.GetTransform().SetPosition(Engine::Vector3(0.0f));
  // Longer than the 30-frame delay, so a contact wrongly accepted while disabled would have shown
  // up by now.
  Frames(40);
  EXPECT_EQ(runs, 1);
  visitor.GetTransform().SetPosition(Engine::Vector3(0.0f, 0.0f, 20.0f));
  // Lets the departure register first, so that the next move counts as a new entry.
  Frames(2);
  raiser.EnableEvent();
  visitor.GetTransform().SetPosition(Engine::Vector3(0.0f));
  Frames(40);
  EXPECT_EQ(runs, 2);
}

// The one log line shows that the contact was accepted and logged at once, and only its later
// delivery was dropped.
TEST_F(ContactSwitch, ADeliveryWhoseColliderWasDestroyedIsDropped) {
  Engine::SceneObject& zone = Object("Zone");
  Box(zone, Engine::Vector3(2.0f), true);
  auto& raiser = zone.AddComponent<TriggerEnter>();
  raiser.startDuration = 0.5f;
  int runs = 0;
  raiser.AddListener([&runs](Engine::Collider&) { ++runs; });
  Engine::SceneObject& visitor = Object("Visitor");
  Box(visitor, Engine::Vector3(0.5f));
  Body(visitor, true, false);
  // Time for the contact to be noticed, but far less than the 0.5 s until its delivery.
  Frames(2);
  Engine::Destroy(visitor);
  Frames(40);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(logs.Lines().size(), 1u);
}

}  // namespace
