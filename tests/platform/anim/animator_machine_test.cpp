/*
 * Runs an animator's state machine against a controller loaded from JSON and checks its
 * transitions, events and poses frame by frame. The fixture loads the controller, hangs it on an
 * object with an event probe, and each test then sets parameters or plays states and steps the
 * clock. Clip events call operations of the probe, which append to one global list that the tests
 * compare with the expected order. The last two tests need no running scene: they load or validate
 * faulty files and compare the reported errors.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/assets/validator.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "support/runtime_fixture.h"
#include "support/temp_folder.h"

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using namespace Engine;

namespace {

// Shared by all probes and tests of the file, so it has to be cleared before a test or case counts
// marks.
std::vector<std::string> g_marks;

// Receives the animation events of the tests' clips.
class EventProbe final : public Component {
public:
  void Mark(const std::string& what) { g_marks.push_back(what); }
  // Switches its animator to Idle from inside an event.
  void Interrupt() {
    // The mark is recorded before the switch, so a test can tell that this event ran and that the
    // clip's later ones did not.
    g_marks.push_back("Interrupt");
    GetSceneObject().GetComponent<Animator>()->Play("Idle");
  }
  // Disables the animator while it is still handing out the events of its clip. The "late" event,
  // 0.05 s further on in the same clip, must then stay silent even if the frame reaches past it.
  void SwitchOff() {
    g_marks.push_back("SwitchOff");
    GetSceneObject().GetComponent<Animator>()->SetEnabled(false);
  }
};

// Clips and scene files find the probe by these strings, not by the C++ names, so a renamed
// operation here must also be renamed in the JSON texts below.
const TypeRegistration registration([] {
  RegisterComponent<EventProbe>("AnimEventProbe")
      .Operation("Mark", &EventProbe::Mark)
      .Operation("Interrupt", &EventProbe::Interrupt)
      .Operation("SwitchOff", &EventProbe::SwitchOff);
});

// The character's machine: Idle and Walk loop, Throw plays once with events and goes back to Idle.
const char* const kHero = R"({
  "parameters": [{"name": "Throw", "kind": "trigger"}, {"name": "isWalking", "kind": "bool"}],
  "clips": [
    {"name": "Idle", "loop": true, "duration": 1, "events": [{"time": 0, "call": "Mark", "args": ["A"]},
                                                             {"time": 0.5, "call": "Mark", "args": ["B"]}]},
    {"name": "Walk", "loop": true, "duration": 1,
     "tracks": [{"path": "Arm", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                                   {"time": 1, "value": [0, 2, 0]}]}]},
    {"name": "Throw", "duration": 1, "events": [
      {"time": 0.25, "call": "Mark", "args": ["release"]}, {"time": 0.3, "call": "Mark", "args": ["late"]},
      {"time": 1, "call": "Mark", "args": ["end"]}]},
    {"name": "Stop", "duration": 1, "events": [
      {"time": 0.25, "call": "Interrupt"}, {"time": 0.3, "call": "Mark", "args": ["late"]}]},
    {"name": "Off", "duration": 1, "events": [
      {"time": 0.25, "call": "SwitchOff"}, {"time": 0.3, "call": "Mark", "args": ["late"]}]}
  ],
  "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Walk", "clip": "Walk"},
             {"name": "Throw", "clip": "Throw", "speed": 2}, {"name": "Stop", "clip": "Stop"},
             {"name": "Off", "clip": "Off"}, {"name": "Fall", "clip": "clip:Fall"}],
  "defaultState": "Idle",
  "transitions": [
    {"from": "*", "to": "Throw", "conditions": [{"parameter": "Throw"}]},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "isWalking"}], "blend": 0.5},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "isWalking", "value": false}]},
    {"from": "Throw", "to": "Idle", "hasExitTime": true, "exitTime": 1}
  ]
})";

// The empty path means the animator's own object. The ease sits on the later key and shapes the
// stretch that leads up to it.
const char* const kFall = R"({"duration": 2, "tracks": [{"path": "", "property": "scale",
  "keys": [{"time": 0, "value": [1, 1, 1]}, {"time": 2, "value": [3, 3, 3], "ease": "InQuad"}]}]})";

// Builds the Hero object with a child Arm, the loaded controller and the probe. The controller
// comes from a real asset load, so an error in kHero or kFall shows up as a failure in each test
// of this fixture.
class AnimatorMachine : public TestSupport::RuntimeTest {
protected:
  AnimatorMachine() {
    g_marks.clear();
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("animators/Hero.json", kHero);
    assets.Write("clips/Fall.json", kFall);
    LoadReport report;
    // A constructor cannot use ASSERT_TRUE, because that macro returns a value-less result from
    // the function, so the failure is added by hand.
    if (!database.LoadAll(report)) ADD_FAILURE() << report.Format();
    // Lets a single frame carry as much as 10 game seconds. The event tests step 5 s and 2.7 s at
    // once and count on the full time reaching the clip.
    runtime.GetClock().maximumDeltaTime = 10.0;
    SceneObject& hero = scene.CreateObject("Hero");
    // The object stays inactive until the controller and the probe are in place, so the animator
    // first becomes active with its setup complete.
    hero.SetActive(false);
    arm = &hero.CreateChild("Arm").GetTransform();
    // A rest pose that lies off Walk's path on each axis, so a blend that is only partly done can
    // be told from a finished one.
    arm->SetLocalPosition({5, 5, 5});
    animator = &hero.AddComponent<Animator>();
    animator->controller = Ref<AnimatorController>(database.Get<AnimatorController>("animator:Hero"));
    hero.AddComponent<EventProbe>();
    hero.SetActive(true);
  }

  // One frame of this many game seconds.
  void Step(double seconds) { runtime.Frame(seconds); }

  // Members are built in the order they are declared, and the database takes its root from the
  // folder, so the folder must stay above it.
  TestSupport::TempFolder assets;
  AssetDatabase database{assets.Root()};
  Animator* animator = nullptr;
  Transform* arm = nullptr;
};

// The cases share one animator and run one after another. Each is brought back to Idle first, then
// changes parameters or calls Play, runs at most one more frame and checks the state and the
// trigger.
TEST_F(AnimatorMachine, TransitionsFollowTheParametersAndConsumeTheirTriggers) {
  struct Case {
    const char* what;
    std::function<void(Animator&)> before;
    double seconds;
    const char* state;
    bool throwStillSet;
  };
  const Case cases[] = {
      {"the default state", [](Animator&) {}, 0.1, "Idle", false},
      {"a trigger fires its transition and is consumed", [](Animator& a) { a.SetTrigger("Throw"); }, 0.1, "Throw",
       false},
      {"set twice before a frame it still throws once",
       [](Animator& a) {
         a.SetTrigger("Throw");
         a.SetTrigger("Throw");
       },
       0.1, "Throw", false},
      {"a reset trigger fires nothing",
       [](Animator& a) {
         a.SetTrigger("Throw");
         a.ResetTrigger("Throw");
       },
       0.1, "Idle", false},
      {"a bool condition", [](Animator& a) { a.SetBool("isWalking", true); }, 0.1, "Walk", false},
      {"Play switches at once", [](Animator& a) { a.Play("Walk"); }, 0.0, "Walk", false},
      {"an unknown state changes nothing", [](Animator& a) { a.Play("Jump"); }, 0.1, "Idle", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Switching the animator off and on puts the machine back in its default state. Without that,
    // the reset-trigger case would still find the Throw state of the case before it. The
    // parameters are set back by hand while it is off, so nothing left over fires on the next
    // frame.
    animator->SetEnabled(false);
    animator->ResetTrigger("Throw");
    animator->SetBool("isWalking", false);
    animator->SetEnabled(true);
    Step(0.01);
    c.before(*animator);
    // The Play case has 0 seconds and skips the frame, which shows that the switch does not wait
    // for an update.
    if (c.seconds > 0) Step(c.seconds);
    EXPECT_EQ(animator->CurrentState(), c.state);
    EXPECT_EQ(animator->IsTriggerSet("Throw"), c.throwStillSet);
  }
}

// Follows one throw from start to return while a second trigger waits. A transition is taken
// before the frame's time is added, so the frame that enters Throw already moves its clip: 0.1 s
// at speed 2 gives clip time 0.2.
TEST_F(AnimatorMachine, AThrowReturnsOnItsExitTimeAndATriggerSetDuringItWaitsForTheNextThrow) {
  Step(0.01);
  animator->SetTrigger("Throw");
  Step(0.1);
  ASSERT_EQ(animator->CurrentState(), "Throw");
  // The any-state transition does not restart the state it is in: the second throw waits.
  animator->SetTrigger("Throw");
  // Clip time goes from 0.2 to 0.6, which passes the events at 0.25 and 0.3 but not the exit time
  // of 1. The trigger must stay set, since no transition has used it.
  Step(0.2);
  EXPECT_EQ(animator->CurrentState(), "Throw");
  EXPECT_TRUE(animator->IsTriggerSet("Throw"));
  Step(0.3);  // speed 2: 1 s of clip after 0.5 s, so the exit time is reached
  // The exit is taken in the frame after the clip has reached its end. Only one state change
  // happens in it, so the waiting trigger does not carry on to Throw at once.
  Step(0.01);
  EXPECT_EQ(animator->CurrentState(), "Idle") << "back in Idle for one frame";
  EXPECT_TRUE(animator->IsTriggerSet("Throw"));
  Step(0.01);
  EXPECT_EQ(animator->CurrentState(), "Throw") << "then the waiting trigger throws";
  EXPECT_FALSE(animator->IsTriggerSet("Throw"));
  // The first "A" is Idle's event at time 0 on the opening frame, the next three belong to the
  // first throw, and the last "A" is the single frame back in Idle. The second throw has only
  // reached clip time 0.02 and has fired nothing.
  EXPECT_THAT(g_marks, ElementsAreArray({"A", "release", "late", "end", "A"}));
}

// Plays a state, feeds it a list of frame lengths and compares the full list of marks, so a
// missed, doubled or misplaced event fails the case.
TEST_F(AnimatorMachine, EveryEventFiresOncePerPassOfItsClip) {
  struct Case {
    const char* what;
    const char* state;
    std::vector<double> frames;  // game seconds of each frame after the state is entered
    std::vector<std::string> marks;
  };
  // A frame covers its start time but not its end time, so an event exactly on a frame's end
  // belongs to the next frame. In the Stop case the second frame takes Idle from 0 to 0.5 and
  // gives "A" without "B". The end of a clip that plays once is the exception: 5 s in one frame
  // still gives "end". In the first case 40 frames make 0.67 s, of which the throw uses 0.5 s, so
  // Idle gets past "A" but not to "B".
  const std::vector<Case> cases = {
      {"small frames through a clip that plays once, then back to Idle",
       "Throw",
       std::vector<double>(40, 1.0 / 60.0),
       {"release", "late", "end", "A"}},
      {"one long frame past its end", "Throw", {5.0}, {"release", "late", "end"}},
      {"a frame that ends exactly on an event", "Throw", {0.125, 0.025, 0.5}, {"release", "late", "end"}},
      {"a looping clip at frames of a quarter second", "Idle", std::vector<double>(9, 0.25), {"A", "B", "A", "B", "A"}},
      {"a looping clip over several passes in one frame", "Idle", {2.7}, {"A", "B", "A", "B", "A", "B"}},
      {"an event that switches state ends the clip's events", "Stop", {0.5, 0.5}, {"Interrupt", "A"}},
      {"an event that switches the animator off ends them too", "Off", {0.5, 0.5}, {"SwitchOff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    animator->SetEnabled(true);
    // A frame of no length lets the enabled animator settle in its default state without firing
    // Idle's event at time 0.
    Step(0.0);
    animator->Play(c.state);
    // Cleared after Play and before the timed frames, so that only marks of this case's frames are
    // compared.
    g_marks.clear();
    for (double seconds : c.frames) Step(seconds);
    EXPECT_THAT(g_marks, ElementsAreArray(c.marks));
    // Switched off so that the next case's SetEnabled(true) starts the machine afresh, whatever
    // state this case ended in.
    animator->SetEnabled(false);
  }
}

// Covers both ways out of a clip: Play, which cuts Throw off at clip time 0.2 just before
// "release", and a blended transition, which leaves Idle at 0.1.
TEST_F(AnimatorMachine, AClipLeftByATransitionFiresNoneOfItsLaterEvents) {
  Step(0.0);
  animator->Play("Throw");
  Step(0.1);  // clip time 0.2: nothing yet
  animator->Play("Idle");
  Step(0.1);
  animator->SetBool("isWalking", true);
  // Had Idle gone on firing during this second, it would have passed "B" at 0.5 and "A" again at
  // 1.
  Step(1.0);  // into Walk, blending out of Idle: Idle's events stay silent while it blends
  EXPECT_THAT(g_marks, ElementsAreArray({"A"}));
}

// Idle has no track for Arm, so the blend into Walk starts from the position Arm was given in the
// fixture.
TEST_F(AnimatorMachine, ThePoseFollowsTheKeysAndBlendsFromTheRestPose) {
  Step(0.0);
  animator->SetBool("isWalking", true);
  Step(0.25);  // Walk at 0.25, half a second of blend: a quarter done... 0.5 weight
  // Walk's key is y = 0.5 at 0.25 s; the blend is at 0.25 / 0.5 from Arm's rest pose (5, 5, 5).
  EXPECT_NEAR(arm->LocalPosition().y, 5.0f + (0.5f - 5.0f) * 0.5f, 1e-4f);
  // Walk's x is 0, and halfway from 5 to 0 is 2.5.
  EXPECT_NEAR(arm->LocalPosition().x, 2.5f, 1e-4f);
  // The blend has now run its full 0.5 s, so the pose is Walk's alone: its y at 0.5 s is half of
  // 2.
  Step(0.25);
  EXPECT_FALSE(animator->IsBlending());
  EXPECT_NEAR(arm->LocalPosition().y, 1.0f, 1e-4f);
  EXPECT_NEAR(arm->LocalPosition().x, 0.0f, 1e-4f);

  animator->Play("Fall");  // a clip file: the object's own scale with an eased key
  Step(1.0);
  // One second is half of the 2 s clip, and InQuad turns 0.5 into 0.25, so the scale is 1 + 2 *
  // 0.25 = 1.5.
  EXPECT_NEAR(animator->GetSceneObject().GetTransform().LocalScale().x, 1.0f + 2.0f * 0.25f, 1e-4f);
}

// Bad files: each is one error at its place, and the file is refused.
TEST(AnimatorFiles, ABadControllerOrClipIsOneErrorAtItsPlace) {
  struct Case {
    const char* file;
    std::string text;
    const char* expected;
  };
  // A valid clip list for the controllers whose fault lies in their states or transitions, so that
  // the clip adds no error of its own.
  const char* const clip = R"("clips": [{"name": "C", "duration": 1}])";
  const Case cases[] = {
      {"animators/A.json", (std::string("{") + clip + R"(, "states": [{"name": "S", "clip": "C"}], "transitions": [
         {"from": "S", "to": "Jump", "hasExitTime": true}]})"),
       "assets/animators/A.json: /transitions/0/to: unknown state \"Jump\""},
      {"animators/A.json", (std::string("{") + clip + R"(, "states": [{"name": "S", "clip": "C"}], "transitions": [
         {"from": "Run", "to": "S", "hasExitTime": true}]})"),
       "assets/animators/A.json: /transitions/0/from: unknown state \"Run\" (or \"*\" for any state)"},
      {"animators/A.json", (std::string("{") + clip + R"(, "states": [{"name": "S", "clip": "C"}], "transitions": [
         {"to": "S", "conditions": [{"parameter": "Go"}]}]})"),
       "assets/animators/A.json: /transitions/0/conditions/0/parameter: unknown parameter \"Go\""},
      {"animators/A.json", (std::string("{") + clip + R"(, "states": [{"name": "S", "clip": "D"}]})"),
       "assets/animators/A.json: /states/0/clip: expected the name of a clip of this controller or \"clip:NAME\", "
       "found \"D\""},
      {"animators/A.json", R"({"clips": [{"name": "C", "duration": -1}], "states": [{"name": "S", "clip": "C"}]})",
       "assets/animators/A.json: /clips/0/duration: expected a duration of 0 seconds or more, found -1.000000"},
      {"clips/B.json", R"({"duration": 1, "tracks": [{"keys": [{"time": 0.5}, {"time": 0.2}]}]})",
       "assets/clips/B.json: /tracks/0/keys/1/time: keys must be in time order: 0.200000 comes after 0.500000"},
      {"clips/B.json", R"({"duration": -0.5})",
       "assets/clips/B.json: /duration: expected a duration of 0 seconds or more, found -0.500000"},
      {"clips/B.json", R"({"duration": 1, "events": [{"time": 0.5, "call": "X"}, {"time": 0.1, "call": "X"}]})",
       "assets/clips/B.json: /events/1/time: events must be in time order: 0.100000 comes after 0.500000"},
      {"clips/B.json", R"({"duration": 1, "loops": true})",
       "assets/clips/B.json: /loops: unknown field of AnimationClip"},
      {"animators/A.json", R"({"states": [{"name": "S", "clip": "clip:Nope"}]})",
       "assets/animators/A.json: /states/0/clip: no clip file Nope in clips/ that loaded"},
  };
  // A fresh folder and database for each case keep one bad file from showing up in the next
  // report. The whole text is compared, with file, JSON pointer and message, so a change of
  // wording in the loader has to be repeated here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TestSupport::TempFolder assets;
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write(c.file, c.text);
    AssetDatabase database(assets.Root());
    LoadReport report;
    EXPECT_FALSE(database.LoadAll(report));
    ASSERT_EQ(report.Count(), 1u) << report.Format();
    EXPECT_EQ(report.Issues()[0].Format(), c.expected);
    // Only one controller or clip file is written per case, so an empty list means that it was
    // dropped and not kept half read.
    EXPECT_TRUE(database.KindAssets().empty());
  }
}

// An event needs an object to check against, so the validator finds it on each animator.
TEST(AnimatorFiles, TheValidatorReportsAnEventThatNoComponentOfTheObjectCanTake) {
  // Both objects use the same controller, but only 'hero' has a component that offers Mark. The
  // same event at 0.5 s is therefore fine on one and an error on the other.
  TestSupport::TempFolder assets;
  assets.Write("project.json", R"({"scenes": ["Game"]})");
  assets.Write("animators/Hero.json", R"({"clips": [{"name": "Throw", "events": [
      {"time": 0.5, "call": "Mark", "args": ["ok"]}, {"time": 0.6, "call": "Releas"},
      {"time": 0.7, "call": "Mark", "args": [3]}]}],
    "states": [{"name": "Throw", "clip": "Throw"}]})");
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "hero", "components": [{"type": "Animator", "controller": "animator:Hero"}, {"type": "AnimEventProbe"}]},
    {"id": "bare", "components": [{"type": "Animator", "controller": "animator:Hero"}]}]})");
  LoadReport report;
  ValidateAssetRoot(assets.Root(), report);
  // On 'hero' the call Releas matches no operation, and Mark at 0.7 s gets a number where it takes
  // a string.
  const std::vector<std::string> expected = {
      "assets/scenes/Game.json: /objects/0/components/0/controller: the event Releas at 0.600000 s of state 'Throw' "
      "(assets/animators/Hero.json): no component of object 'hero' has an operation Releas",
      "assets/scenes/Game.json: /objects/0/components/0/controller: the event Mark at 0.700000 s of state 'Throw' "
      "(assets/animators/Hero.json): AnimEventProbe.Mark: expected a string, found the number 3",
      "assets/scenes/Game.json: /objects/1/components/0/controller: the event Mark at 0.500000 s of state 'Throw' "
      "(assets/animators/Hero.json): no component of object 'bare' has an operation Mark",
  };
  std::vector<std::string> found;
  for (const LoadIssue& issue : report.Issues()) found.push_back(issue.Format());
  // A superset match, because the validator may report more than these three, such as the other
  // events on 'bare'. The order of the reports does not matter either.
  EXPECT_THAT(found, ::testing::IsSupersetOf(expected)) << report.Format();
}

}  // namespace
