// Trigger and collision events: who reports, who receives, across steps, and what handlers may
// do to the world while events are being delivered.
#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "contact_recorder.h"
#include "physics_fixture.h"
#include "platform/assets/project_settings.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"
#include <sstream>

namespace {

using namespace Engine;
using TestSupport::ContactRecorder;
using TestSupport::PhysicsTest;
using ::testing::ElementsAre;

// Every test here hands the same `lines` vector to one or more ContactRecorder components and
// reads the log back after running frames. A line has the form receiver, event, other side, as in
// "Zone.TriggerEnter:Ball", so the log shows both who was told and in what order.
class Contacts : public PhysicsTest {
protected:
  // Shared by the recorders of one test, so the order of lines is the order of delivery across
  // objects. Tests clear it between phases to check just the events that follow.
  std::vector<std::string> lines;

  // Matches a plain substring and keeps the log's order. "Enter" finds both TriggerEnter and
  // CollisionEnter, and object names are searched too, so an object whose name contained "Exit"
  // would spoil a search for exits. The result is a copy and survives a later lines.clear().
  std::vector<std::string> Only(const std::string& fragment) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
      if (line.find(fragment) != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

enum class Kind { Static, Kinematic, Dynamic };
const char* KindName(Kind kind) { return kind == Kind::Static ? "static" : kind == Kind::Kinematic ? "kinematic" : "dynamic"; }

// Runs 3 kinds x solid or trigger on each side, 36 ordered pairs, so each mixed pair is seen both
// ways round and the result can't depend on which side was made first.
TEST_F(Contacts, TriggerAndCollisionRulesOverEveryKindOfPair) {
  // Trigger events need a trigger on one side and a body on one side (kinematic counts);
  // collision events need two solids and a dynamic body. Both sides receive the same event.
  const Kind kinds[] = {Kind::Static, Kind::Kinematic, Kind::Dynamic};
  int x = 0;
  for (Kind kindA : kinds) {
    for (bool triggerA : {false, true}) {
      for (Kind kindB : kinds) {
        for (bool triggerB : {false, true}) {
          const std::string label = std::string(KindName(kindA)) + (triggerA ? " trigger" : " solid") + " / " +
                                    KindName(kindB) + (triggerB ? " trigger" : " solid");
          SCOPED_TRACE(label);
          lines.clear();
          // Each pair gets its own place 10 units further on, far outside the reach of the unit
          // boxes of the pair before it.
          x += 10;
          // A static object is one without a Rigidbody. Gravity is off for the others, so the
          // overlap comes from the placement alone: unit boxes 0.4 apart share 0.6 on x.
          auto make = [&](const char* name, Kind kind, bool trigger, float offset) -> SceneObject& {
            SceneObject& object = Object(name, Vector3(static_cast<float>(x) + offset, 0.0f, 0.0f));
            Box(object, Vector3(1.0f), trigger);
            if (kind != Kind::Static) Body(object, kind == Kind::Kinematic, false);
            object.AddComponent<ContactRecorder>(lines);
            return object;
          };
          SceneObject& a = make("A", kindA, triggerA, 0.0f);
          SceneObject& b = make("B", kindB, triggerB, 0.4f);
          // The second frame would expose a repeated enter, since the comparison below is with the
          // exact list.
          Frames(2);
          // At most one of these two conditions holds, because a collision needs both sides solid.
          // A kinematic solid with a static trigger gives a trigger event; two kinematic solids
          // satisfy neither, and the expected list stays empty.
          const bool trigger = (triggerA || triggerB) && (kindA != Kind::Static || kindB != Kind::Static);
          const bool collision = !triggerA && !triggerB && (kindA == Kind::Dynamic || kindB == Kind::Dynamic);
          std::vector<std::string> expected;
          if (trigger) expected = {"A.TriggerEnter:B", "B.TriggerEnter:A"};
          if (collision) expected = {"A.CollisionEnter:B", "B.CollisionEnter:A"};
          // Filtered to enters because the second frame may add stays, and a solid pair is pushed
          // apart by the solver.
          EXPECT_EQ(Only("Enter"), expected);
          Destroy(a);
          Destroy(b);
          // Lets the world drop both objects before the next pair is made; whatever this logs is
          // removed by the clear at the start of the next round.
          Frames(1);
        }
      }
    }
  }
}

// Follows one pair through its whole life and checks the order as well as the counts: the enter
// must be the first line and the exit the last, with the stays between them.
TEST_F(Contacts, AFallingBodyEntersStaysAndExitsATriggerOnce) {
  SceneObject& zone = Object("Zone", Vector3(0.0f, 5.0f, 0.0f));
  Box(zone, Vector3(4.0f, 1.0f, 4.0f), true);
  zone.AddComponent<ContactRecorder>(lines);
  SceneObject& ball = Object("Ball", Vector3(0.0f, 7.0f, 0.0f));
  ball.AddComponent<SphereCollider>().radius = 0.25f;
  Rigidbody& body = Body(ball, false, false);
  Frames(1);
  body.SetVelocity(Vector3(0.0f, -3.0f, 0.0f));  // 0.05 a step: about 30 steps inside
  // The ball touches the zone while its centre is between y = 5.75 and 4.25. From y = 7 that is
  // about 25 steps to get there and 30 inside, so 80 frames leave room for the exit.
  Frames(80);
  const auto enters = Only("Enter");
  const auto exits = Only("Exit");
  const auto stays = Only("Stay");
  EXPECT_THAT(enters, ElementsAre("Zone.TriggerEnter:Ball"));
  EXPECT_THAT(exits, ElementsAre("Zone.TriggerExit:Ball"));
  // A lower bound well under the expected 30, so rounding at the zone's two faces can't fail the
  // test.
  EXPECT_GE(stays.size(), 20u);
  const auto first = std::find(lines.begin(), lines.end(), "Zone.TriggerEnter:Ball");
  const auto last = std::find(lines.begin(), lines.end(), "Zone.TriggerExit:Ball");
  // Each of the two lines occurs once, as checked above, so these positions rule out a stay before
  // the enter or after the exit.
  EXPECT_EQ(first, lines.begin());
  EXPECT_EQ(last, lines.end() - 1);
}

// Stays nobody listens for make no events, but the pair lives on: a listener added later hears
// stays, not a fresh enter, and the exit when the pair ends.
TEST_F(Contacts, AListenerAddedToATouchingPairHearsItsStaysAndItsExit) {
  SceneObject& zone = Object("Zone", Vector3(0.0f, 5.0f, 0.0f));
  Box(zone, Vector3(4.0f, 1.0f, 4.0f), true);
  SceneObject& ball = Object("Ball", Vector3(0.0f, 5.0f, 0.0f));
  ball.AddComponent<SphereCollider>().radius = 0.25f;
  Rigidbody& body = Body(ball, false, false);
  // Neither side has a recorder yet, so the enter passes unheard while the pair is already
  // touching.
  Frames(10);
  ball.AddComponent<ContactRecorder>(lines);
  Frames(3);
  // One stay for each of the three frames. An enter among them would mean the pair had been
  // started again for the new listener.
  EXPECT_THAT(lines, ElementsAre("Ball.TriggerStay:Zone", "Ball.TriggerStay:Zone", "Ball.TriggerStay:Zone"));
  lines.clear();
  // Far above the zone, whose top is at y = 5.5, so the pair ends at the next step.
  body.GetTransform().SetPosition(Vector3(0.0f, 20.0f, 0.0f));
  Frames(1);
  EXPECT_THAT(lines, ElementsAre("Ball.TriggerExit:Zone"));
}

// The robot has a body but no collider of its own; its contact comes through the foot. The foot's
// object and the body's object are both told, while the floor hears a single event that names the
// foot, not the robot.
TEST_F(Contacts, TheBodysObjectHearsItsChildCollidersToo) {
  Floor().AddComponent<ContactRecorder>(lines);
  SceneObject& robot = Object("Robot", Vector3(0.0f, 1.0f, 0.0f));
  Body(robot);
  robot.AddComponent<ContactRecorder>(lines);
  SceneObject& foot = robot.CreateChild("Foot");
  foot.GetTransform().SetLocalPosition(Vector3(0.0f, -0.5f, 0.0f));
  Box(foot, Vector3(0.5f));
  foot.AddComponent<ContactRecorder>(lines);
  // The foot's centre starts at y = 0.5 with its underside at 0.25, so the robot has a short drop
  // before it touches.
  Frames(60);
  // The side that joined the world first is told first.
  EXPECT_THAT(Only("Enter"), ElementsAre("Floor.CollisionEnter:Foot", "Foot.CollisionEnter:Floor",
                                         "Robot.CollisionEnter:Floor"));
}

// The checks live in the handlers because each recorder's lastCollision describes the event being
// delivered. Both sides get the same contact seen from their own end: normal and relative velocity
// change sign, and each record names the opposite object.
TEST_F(Contacts, TheCollisionRecordNamesTheOtherSideFromEachSidesView) {
  SceneObject& floor = Floor();
  auto& floorLog = floor.AddComponent<ContactRecorder>(lines);
  SceneObject& ball = Object("Ball", Vector3(0.0f, 3.0f, 0.0f));
  ball.AddComponent<SphereCollider>().radius = 0.5f;
  Body(ball);
  auto& ballLog = ball.AddComponent<ContactRecorder>(lines);
  floorLog.onEvent = [&](const std::string& event, Collider&) {
    // The handler is called for other events as well, such as stays, for which the impact speed
    // below would not hold.
    if (event != "CollisionEnter") return;
    const Collision& seen = floorLog.lastCollision;
    EXPECT_EQ(seen.gameObject.Get(), &ball);
    EXPECT_TRUE(seen.rigidbody);
    // ASSERT leaves just this lambda, which is enough to keep Normal() from being asked about an
    // empty contact list.
    ASSERT_FALSE(seen.contacts.empty());
    EXPECT_NEAR(seen.Normal().y, -1.0f, 1e-3f);  // pushes the floor down, away from the ball
    // The other side's velocity as seen from this one. The ball drops 2.5 units before touching,
    // which under earth-like gravity gives about 7 units a second, so 5 is a safe margin below it.
    EXPECT_LT(seen.relativeVelocity.y, -5.0f);   // the ball comes down on it
  };
  ballLog.onEvent = [&](const std::string& event, Collider&) {
    if (event != "CollisionEnter") return;
    const Collision& seen = ballLog.lastCollision;
    EXPECT_EQ(seen.gameObject.Get(), &floor);
    // The floor has no Rigidbody, so the reference is empty here, whereas the floor's own record
    // does carry the ball's body.
    EXPECT_FALSE(seen.rigidbody);
    ASSERT_FALSE(seen.contacts.empty());
    EXPECT_NEAR(seen.Normal().y, 1.0f, 1e-3f);
    // The contact lies on the floor's top face, which Floor() puts at y = 0.
    EXPECT_NEAR(seen.contacts.front().point.y, 0.0f, 0.05f);
    EXPECT_GT(seen.relativeVelocity.y, 5.0f);
    EXPECT_EQ(seen.thisCollider.Get(), ball.GetComponent<Collider>());
  };
  Frames(60);
  // Also proves that both handlers ran for an enter; without an event their checks would be
  // skipped and the test would pass empty.
  EXPECT_THAT(Only("Enter"), ElementsAre("Floor.CollisionEnter:Ball", "Ball.CollisionEnter:Floor"));
}

TEST_F(Contacts, SwitchingAColliderOffInAHandlerDropsItsContactsAtOnce) {
  // A card enters two parts in the same step; the first part's handler switches the card off.
  SceneObject& first = Object("First", Vector3(0.0f, 0.0f, 1.0f));
  Box(first, Vector3(1.0f), true);
  auto& firstLog = first.AddComponent<ContactRecorder>(lines);
  SceneObject& second = Object("Second", Vector3(0.0f, 0.0f, 1.9f));
  Box(second, Vector3(1.0f), true);
  second.AddComponent<ContactRecorder>(lines);
  SceneObject& card = Object("Card", Vector3(0.0f, 0.0f, -2.0f));
  Collider& blade = Box(card, Vector3(0.5f, 0.5f, 0.1f));
  Body(card, false, false).SetVelocity(Vector3(0.0f, 0.0f, 150.0f));  // 2.5 in one step
  card.AddComponent<ContactRecorder>(lines);
  // Runs while the enter is still being handed out, before the card's own recorder has had its
  // turn.
  firstLog.onEvent = [&](const std::string&, Collider&) { blade.SetEnabled(false); };
  Frames(5);
  // The card has a recorder too, yet logs nothing: its turn came after its collider was switched
  // off. Neither a stay nor an exit follows in the remaining frames, so the pair was dropped
  // silently.
  EXPECT_THAT(lines, ElementsAre("First.TriggerEnter:Card"));
  blade.SetEnabled(true);  // back in the world: a fresh enter, no exit in between
  Frames(1);
  EXPECT_THAT(Only("Exit"), ElementsAre());
}

// A and B both overlap the zone from the first step, so the handler destroys one while the other's
// enter still has to reach the zone.
TEST_F(Contacts, DestroyingAnObjectInAHandlerIsSafeAndItsEventsStop) {
  SceneObject& zone = Object("Zone");
  Box(zone, Vector3(2.0f), true);
  auto& zoneLog = zone.AddComponent<ContactRecorder>(lines);
  SceneObject& a = Object("A", Vector3(0.2f, 0.0f, 0.0f));
  Box(a, Vector3(0.5f));
  Body(a, false, false);
  a.AddComponent<ContactRecorder>(lines);
  SceneObject& b = Object("B", Vector3(-0.2f, 0.0f, 0.0f));
  Box(b, Vector3(0.5f));
  Body(b, false, false);
  zoneLog.onEvent = [&](const std::string& event, Collider& other) {
    // Destroys just the object named by this event, and just on the enter, so no object is asked
    // to go twice.
    if (event == "TriggerEnter") Destroy(other.GetSceneObject());
  };
  Frames(3);
  // One enter for each body: destroying the first did not lose the second one's event.
  EXPECT_EQ(Only("Zone.TriggerEnter").size(), 2u);
  // Taken over the whole log, so it covers A's recorder as well as the zone's.
  EXPECT_THAT(Only("Stay"), ElementsAre());
  EXPECT_THAT(Only("Exit"), ElementsAre());
  EXPECT_EQ(scene.FindObject("A"), nullptr);
}

// The target starts as a static trigger and becomes a child of the card during the enter. Its
// collider must then belong to the card's body, and since colliders of one body make no pair with
// each other, the contact ends with an exit.
TEST_F(Contacts, ReparentingInAHandlerMovesTheColliderToTheNewBody) {
  SceneObject& target = Object("Target", Vector3(0.0f, 0.0f, 0.0f));
  Box(target, Vector3(1.0f), true);
  auto& targetLog = target.AddComponent<ContactRecorder>(lines);
  SceneObject& card = Object("Card", Vector3(0.0f, 0.0f, 0.3f));
  Box(card, Vector3(0.5f));
  Rigidbody& cardBody = Body(card, true);
  targetLog.onEvent = [&](const std::string& event, Collider&) {
    // The exit that this causes calls the handler again; the test on the event name keeps it from
    // reparenting a second time.
    if (event == "TriggerEnter") target.SetParent(&card);
  };
  Frames(3);
  EXPECT_EQ(target.GetComponent<Collider>()->AttachedRigidbody(), &cardBody);
  EXPECT_THAT(Only("Exit"), ElementsAre("Target.TriggerExit:Card"));  // now parts of one body
}

TEST_F(Contacts, ACardThatSticksInAHandlerStopsAndRidesWithWhatItHit) {
  // What the card does on reaching a base part: colliders off, kinematic, parented to the part.
  SceneObject& base = Object("Base", Vector3(0.0f, 0.0f, 4.0f));
  Box(base, Vector3(2.0f, 2.0f, 1.0f), true);
  Rigidbody& baseBody = Body(base, true);
  SceneObject& card = Object("Card");
  Collider& blade = Box(card, Vector3(0.6f, 0.9f, 0.05f), true);
  Rigidbody& cardBody = Body(card, false, false);
  auto& cardLog = card.AddComponent<ContactRecorder>(lines);
  cardLog.onEvent = [&](const std::string& event, Collider& other) {
    if (event != "TriggerEnter") return;
    // With the collider off, the pair with the base is dropped, so the steps after this bring no
    // stay or exit.
    blade.SetEnabled(false);
    cardBody.SetIsKinematic(true);
    // The parent changes but the world position has to hold. Were the card's z taken as local to
    // the base at z = 4, it would end near 7.7 and fail the bounds below.
    card.SetParent(&other.GetSceneObject());
  };
  Frames(1);
  cardBody.SetVelocity(Vector3(0.0f, 0.0f, 20.0f));
  // At 20 units a second the card covers a third of a unit per step and reaches the base's near
  // face at z = 3.5 on the eleventh step. Left moving for 30 steps it would be at z = 10.
  Frames(30);
  EXPECT_THAT(lines, ElementsAre("Card.TriggerEnter:Base"));
  const float stuckAt = card.GetTransform().Position().z;
  EXPECT_LT(stuckAt, 4.0f);
  EXPECT_GT(stuckAt, 3.0f);
  for (int i = 0; i < 30; ++i) {
    // Slides the base along x in steps of 0.05. The last move has i = 29, so both end at x = 1.45
    // while z must stay as it was.
    baseBody.MovePosition(Vector3(0.05f * static_cast<float>(i), 0.0f, 4.0f));
    Frames(1);
  }
  EXPECT_NEAR(card.GetTransform().Position().x, 0.05f * 29.0f, 1e-3f);
  EXPECT_NEAR(card.GetTransform().Position().z, stuckAt, 1e-3f);
  // Still the one line from the impact, after 30 frames of riding inside the base's box.
  EXPECT_THAT(lines, ElementsAre("Card.TriggerEnter:Base"));
}

// The card on layer 6 falls through a trigger and a floor that are both on layer 7. The second
// crate, left on its default layer, is the control: it lands on the same floor.
TEST_F(Contacts, IgnoredLayersNeitherCollideNorTrigger) {
  Physics::IgnoreLayerCollision(6, 7);
  SceneObject& floor = Floor();
  floor.SetLayer(7);
  SceneObject& zone = Object("Zone", Vector3(0.0f, 1.0f, 0.0f));
  Box(zone, Vector3(2.0f), true);
  zone.SetLayer(7);
  zone.AddComponent<ContactRecorder>(lines);
  SceneObject& card = Object("Card", Vector3(0.0f, 3.0f, 0.0f));
  card.SetLayer(6);
  Box(card, Vector3(0.5f));
  Body(card);
  SceneObject& other = Object("Other", Vector3(5.0f, 3.0f, 0.0f));
  Box(other, Vector3(0.5f));
  Body(other);
  Frames(90);
  EXPECT_LT(card.GetTransform().Position().y, -1.0f);  // fell through the floor
  // Half the crate's height above the floor's top, so the floor itself is still solid for other
  // layers.
  EXPECT_NEAR(other.GetTransform().Position().y, 0.25f, 0.02f);
  EXPECT_THAT(lines, ElementsAre());
  // Asked in the opposite order from the call above, since the rule holds for the pair and not for
  // a direction.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 6));
}

TEST_F(Contacts, SwitchingLayersAtRunTimeEndsAndRestartsContacts) {
  SceneObject& zone = Object("Zone");
  Box(zone, Vector3(2.0f), true);
  zone.SetLayer(7);
  zone.AddComponent<ContactRecorder>(lines);
  SceneObject& card = Object("Card");
  card.SetLayer(6);
  Box(card, Vector3(0.5f));
  Body(card, false, false);
  Frames(3);
  EXPECT_THAT(Only("Enter"), ElementsAre("Zone.TriggerEnter:Card"));
  lines.clear();
  // The two still overlap; the change of rule alone ends the contact, and it does so without an
  // exit.
  Physics::IgnoreLayerCollision(6, 7);
  Frames(3);
  EXPECT_THAT(lines, ElementsAre());  // no stays, no exit
  // Lifting the rule makes the overlap count as new, so the zone hears an enter and not a stay.
  Physics::IgnoreLayerCollision(6, 7, false);
  Frames(1);
  EXPECT_THAT(lines, ElementsAre("Zone.TriggerEnter:Card"));
  lines.clear();
  card.SetLayer(5);
  // Set before the next frame runs, so no step sees the card on layer 5 while that layer may still
  // touch layer 7.
  Physics::IgnoreLayerCollision(5, 7);
  Frames(2);
  EXPECT_THAT(lines, ElementsAre());
}

TEST_F(Contacts, TheProjectsIgnoredPairsApplyToTheWorld) {
  ProjectSettings settings;
  settings.scenes = {"Test"};
  // The second pair is a layer ignoring itself. Pair {6, 7} is read back below as (7, 6), and it
  // must not make layer 6 ignore itself.
  settings.ignoredLayerPairs = {{6, 7}, {3, 3}};
  settings.ApplyTo(runtime);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(7, 6));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 3));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(6, 6));
}

// No recorder is attached, so the trace gets its records whether or not anybody listens.
TEST_F(Contacts, EntersAndExitsGoToTheTraceButStaysDoNot) {
  std::ostringstream out;
  {
    // The inner scope ends the session before the stream is read.
    TraceSession session(out);
    SceneObject& zone = Object("Zone");
    Box(zone, Vector3(1.0f), true);
    Floor();
    SceneObject& ball = Object("Ball", Vector3(0.0f, 0.4f, 0.0f));
    ball.AddComponent<SphereCollider>().radius = 0.3f;
    // The ball's underside is 0.1 above the floor, reached in about 6 steps. It leaves the zone
    // when x passes 0.8, after about 10, so 30 frames give all three records sought below.
    Body(ball, false, false).SetVelocity(Vector3(5.0f, -1.0f, 0.0f));
    Frames(30);
  }
  const std::string trace = out.str();
  // The closing brace in the pattern shows that a trigger record ends with the two names; the
  // collision record goes on with a point.
  EXPECT_NE(trace.find(R"("kind":"physics.enter","type":"trigger","a":"Zone","b":"Ball"})"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("kind":"physics.exit","type":"trigger","a":"Zone","b":"Ball"})"), std::string::npos) << trace;
  EXPECT_NE(trace.find(R"("kind":"physics.enter","type":"collision","a":"Floor","b":"Ball","point":[)"), std::string::npos)
      << trace;
  EXPECT_EQ(trace.find("stay"), std::string::npos);
}

// A card 0.05 thick at 60 units a second moves 1.2 units per 0.02 s step: a discrete test at each
// step would miss most 1-unit parts.
TEST(ContactSweeps, AFastThinCardEntersEveryPartItPassesInOrder) {
  // Solid against solid is left out because the card would be stopped instead of passing through.
  struct Case {
    const char* name;
    bool cardTrigger;
    bool partTrigger;
  } cases[] = {
      {"solid card, trigger parts", false, true},
      {"trigger card, trigger parts", true, true},
      {"trigger card, solid parts", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case and declared before the runtime, so it outlives the recorders that
    // write to it.
    std::vector<std::string> lines;
    Runtime runtime;
    Scene& scene = runtime.Scenes().CreateScene("Sweep");
    runtime.GetClock().fixedDeltaTime = 0.02;
    // Frame time and fixed step are both 0.02, which gives one physics step per frame.
    HeadlessDriver driver(runtime, 0.02);
    for (int i = 0; i < 3; ++i) {
      SceneObject& part = scene.CreateObject("Part" + std::to_string(i + 1));
      // Centres at z = 3, 4 and 5 with a depth of 1, so the parts stand face to face from 2.5 to
      // 5.5.
      part.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 3.0f + static_cast<float>(i)));
      auto& box = part.AddComponent<BoxCollider>();
      box.size = Vector3(2.0f, 2.0f, 1.0f);
      box.isTrigger = c.partTrigger;
      part.AddComponent<ContactRecorder>(lines);
    }
    SceneObject& card = scene.CreateObject("Card");
    card.GetTransform().SetPosition(Vector3(0.0f, 0.1f, 0.0f));
    auto& blade = card.AddComponent<BoxCollider>();
    blade.size = Vector3(0.6f, 0.9f, 0.05f);
    blade.isTrigger = c.cardTrigger;
    auto& body = card.AddComponent<Rigidbody>();
    body.useGravity = false;
    driver.RunFrames(1);
    // The card's steps end at z = 2.4, 3.6, 4.8 and so on. It is in front of Part1 at 2.4 and
    // wholly past it at 3.6, so Part1 is met only by sweeping the path between.
    body.SetVelocity(Vector3(0.0f, 0.0f, 60.0f));
    driver.RunFrames(10);
    std::vector<std::string> enters;
    std::vector<std::string> exits;
    // Enters and exits are split so that each order is checked by itself, with no claim on how
    // they interleave between neighbouring parts.
    for (const std::string& line : lines) {
      if (line.find("Enter") != std::string::npos) enters.push_back(line);
      if (line.find("Exit") != std::string::npos) exits.push_back(line);
    }
    EXPECT_THAT(enters, ElementsAre("Part1.TriggerEnter:Card", "Part2.TriggerEnter:Card", "Part3.TriggerEnter:Card"));
    EXPECT_THAT(exits, ElementsAre("Part1.TriggerExit:Card", "Part2.TriggerExit:Card", "Part3.TriggerExit:Card"));
  }
}

}  // namespace

namespace {

// The solid counterpart of the test above. The wall fills z = 4.9 to 5.1, and the card's steps
// would end at 4.8 and then 6.0, on either side of it without ever overlapping.
TEST(ContactSweeps, AFastThinCardDoesNotTunnelThroughAThinWall) {
  std::vector<std::string> lines;
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Sweep");
  runtime.GetClock().fixedDeltaTime = 0.02;
  HeadlessDriver driver(runtime, 0.02);
  SceneObject& wall = scene.CreateObject("Wall");
  wall.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 5.0f));
  wall.AddComponent<BoxCollider>().size = Vector3(4.0f, 4.0f, 0.2f);
  wall.AddComponent<ContactRecorder>(lines);
  SceneObject& card = scene.CreateObject("Card");
  card.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.9f, 0.05f);
  auto& body = card.AddComponent<Rigidbody>();
  body.useGravity = false;
  driver.RunFrames(1);
  body.SetVelocity(Vector3(0.0f, 0.0f, 60.0f));
  driver.RunFrames(20);
  // Still on the near side after 20 steps, which unhindered would carry it to z = 24.
  EXPECT_LT(card.GetTransform().Position().z, 5.0f);
  ASSERT_FALSE(lines.empty());
  // Just the first line is fixed, since a card resting against the wall may go on to log stays.
  EXPECT_EQ(lines.front(), "Wall.CollisionEnter:Card");
}

}  // namespace

namespace {

// SetPosition on the transform is a jump and meets nothing in between; MovePosition on the body is
// a movement, and what lies on its path gets events.
TEST(ContactSweeps, AKinematicMoveIsSweptButAJumpIsNot) {
  std::vector<std::string> lines;
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Sweep");
  runtime.GetClock().fixedDeltaTime = HeadlessDriver::DefaultStep;
  HeadlessDriver driver(runtime);
  SceneObject& part = scene.CreateObject("Part");
  part.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 5.0f));
  auto& box = part.AddComponent<BoxCollider>();
  box.size = Vector3(2.0f, 2.0f, 0.5f);
  box.isTrigger = true;
  part.AddComponent<ContactRecorder>(lines);
  SceneObject& card = scene.CreateObject("Card");
  card.AddComponent<BoxCollider>().size = Vector3(0.6f, 0.9f, 0.05f);
  auto& body = card.AddComponent<Rigidbody>();
  body.isKinematic = true;
  driver.RunFrames(1);
  card.GetTransform().SetPosition(Vector3(0.0f, 0.0f, 10.0f));  // jumps over the part
  // The part fills z = 4.75 to 5.25 and the card has gone from 0 to 10, so neither end of the jump
  // overlaps it.
  driver.RunFrames(2);
  EXPECT_TRUE(lines.empty());
  body.MovePosition(Vector3(0.0f, 0.0f, 0.0f));  // moves back through it in one step
  driver.RunFrames(2);
  // Enter and exit come with no stay between them, as the card overlaps the part neither before
  // nor after the move.
  EXPECT_THAT(lines, ElementsAre("Part.TriggerEnter:Card", "Part.TriggerExit:Card"));
}

}  // namespace
