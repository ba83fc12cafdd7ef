/*
 * Checks how a headless script is read and validated against a small game written to a temporary
 * folder. The fixture loads that game and fills the checks a script is held to: its assets, screen
 * size, object ids and end time. Tests then either read a good script and look at its steps, or
 * pass a faulty one through a helper and compare the whole report text. Steps are judged in order,
 * since fingers held down, screen size and safe area carry over from one step to later ones. Apart
 * from one test that calls the bound operations itself, nothing is run.
 */
#include "app/headless_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "headless_test_game.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/type_registry.h"
#include "signals/game_event_base.h"

namespace App {
namespace {

using ::testing::ElementsAre;

// Tests may change the checks before reading a script, for instance to drop the end time or point
// at another asset database; the fixture is built anew for each test, so such changes do not leak.
class HeadlessScriptTest : public ::testing::Test {
protected:
  HeadlessScriptTest() {
    // The files must be on disk before the database loads them, and the screen size and ids below
    // can be read only after that load.
    HeadlessTest::WriteGame(root);
    Engine::LoadReport report;
    EXPECT_TRUE(assets.LoadAll(report)) << report.Format();
    checks.assets = &assets;
    checks.screenSize = assets.Settings().screenSize;
    checks.objectIds = KnownObjectIds(assets);
    // Scripts here may run up to and including 5 seconds; a step at 5.25 is refused.
    checks.endTime = 5.0;
  }

  // Every problem of a script, one per line.
  std::string Problems(const std::string& text) {
    // Gives an empty text for a good script. Along the way it holds the reader to two rules: it
    // returns false exactly when the report has errors, and a refused script leaves no steps
    // behind, so a half-read script cannot be run by mistake.
    Engine::LoadReport report;
    Script script;
    const bool ok = ReadScript(Engine::Json::parse(text), "script.json", checks, report, script);
    EXPECT_EQ(ok, !report.HasErrors());
    if (!ok) {
      EXPECT_TRUE(script.steps.empty());
    }
    return report.Format();
  }

  // Has to stay declared before the database, whose initializer uses the folder's path: members
  // are built in the order of declaration. They are destroyed in reverse, so the folder also
  // outlives the database.
  TestSupport::TempFolder root;
  Engine::AssetDatabase assets{root.Root()};
  ScriptChecks checks;
};

TEST_F(HeadlessScriptTest, KnowsTheIdsOfEveryBuildScene) {
  // The matcher compares the order as well as the ids.
  EXPECT_THAT(checks.objectIds, ElementsAre("door", "lamp", "table"));
}

// Several values sit right on a limit: a finger goes up at the far corner [1080, 1920] of the
// screen, and two steps run at 5, the end of the run itself.
TEST_F(HeadlessScriptTest, ReadsEveryActionAndCallForm) {
  Engine::LoadReport report;
  Script script;
  // Finger 3 goes down and up at the same time 0, which works because steps of equal time keep
  // their order. The position for the lamp is one argument that is itself an array, hence the
  // double brackets.
  ASSERT_TRUE(ReadScript(Engine::Json::parse(R"([
    {"at": 0, "fingerDown": [10, 20], "finger": 3},
    {"at": 0, "fingerUp": [1080, 1920], "finger": 3},
    {"at": 0.5, "tap": [0, 0]},
    {"at": 1, "call": "@Coins.Add", "args": [5]},
    {"at": 1, "call": "#door.SetActive", "args": [false]},
    {"at": 5, "call": "#table/HeadlessTestTapCounter.Forget"},
    {"at": 5, "call": "#lamp/Transform.SetLocalPosition", "args": [[1, 2, 3]]}
  ])"),
                         "script.json", checks, report, script))
      << report.Format();
  ASSERT_EQ(script.steps.size(), 7u);
  const ScriptStep& down = script.steps[0];
  EXPECT_EQ(down.action, ScriptStep::Action::FingerDown);
  EXPECT_EQ(down.finger, 3);
  EXPECT_EQ(down.position, Engine::Vector2(10.0f, 20.0f));
  EXPECT_EQ(script.steps[2].action, ScriptStep::Action::Tap);
  // The step named no finger, so it gets finger 0.
  EXPECT_EQ(script.steps[2].finger, 0);
  EXPECT_EQ(script.steps[2].at, 0.5);

  const ScriptStep& add = script.steps[3];
  EXPECT_EQ(add.target, ScriptStep::Target::Asset);
  // The name in the call is already resolved to the asset while reading, so running the step needs
  // no lookup by name.
  EXPECT_EQ(add.asset, assets.FindAsset("Coins"));
  EXPECT_EQ(add.args, Engine::Json::parse("[5]"));
  // The operation is bound during reading as well, with its arguments checked, which is why a
  // wrong call is reported before the run starts.
  EXPECT_TRUE(add.invoke);
  EXPECT_EQ(script.steps[4].target, ScriptStep::Target::SceneObject);
  EXPECT_EQ(script.steps[4].objectId, "door");
  const ScriptStep& forget = script.steps[5];
  EXPECT_EQ(forget.target, ScriptStep::Target::Component);
  EXPECT_EQ(forget.objectId, "table");
  // A component call keeps the type and the object's id rather than a component, unlike a call on
  // an asset, which holds its target directly.
  EXPECT_EQ(forget.componentType, Engine::TypeRegistry::Instance().Find("HeadlessTestTapCounter"));
  // Left out arguments become an empty array, not null, so both ways of writing a call without
  // arguments look the same afterwards.
  EXPECT_EQ(forget.args, Engine::Json::array());
  EXPECT_EQ(script.steps[6].componentType->name, "Transform");
  // The index counts from 0 in the script's array, the same number that error paths such as
  // `/6/call` use.
  EXPECT_EQ(script.steps[6].index, 6u);
}

// What the window records: the save it started on with the steps; a hand-written array has no save.
TEST_F(HeadlessScriptTest, ReadsARecordingsStartingSave) {
  Engine::LoadReport report;
  Script script;
  ASSERT_TRUE(ReadScript(Engine::Json::parse(R"({"save": {"level": 2, "currency": -5}, "steps": [
    {"at": 0.5, "fingerDown": [10, 20], "finger": 0}, {"at": 0.6, "fingerUp": [10, 20], "finger": 0}]})"),
                         "script.json", checks, report, script))
      << report.Format();
  using Entry = std::pair<std::string, int>;
  // Entries keep the order they have in the file, here level before currency although the alphabet
  // would turn them round, and negative values are allowed.
  EXPECT_THAT(script.startingSave, ElementsAre(Entry{"level", 2}, Entry{"currency", -5}));
  ASSERT_EQ(script.steps.size(), 2u);
  EXPECT_EQ(script.steps[1].index, 1u);
  EXPECT_EQ(script.steps[1].action, ScriptStep::Action::FingerUp);

  // The same script object is read into again: the save of the recording must be gone, not kept
  // beside the new steps.
  ASSERT_TRUE(ReadScript(Engine::Json::parse(R"([{"at": 0, "tap": [1, 1]}])"), "script.json", checks, report, script));
  EXPECT_TRUE(script.startingSave.empty());
}

// Each row pairs a script with its complete report, so a row fails on an extra problem as well as
// on a missing or reworded one. Paths are JSON pointers: `/1/at` is the time of the second step,
// and in a recording the same place is `/steps/1/at`.
TEST_F(HeadlessScriptTest, NamesTheStepAndWhatIsWrongWithIt) {
  // Most rows break a single rule. The one with `swipe` gives two lines, because the unknown field
  // is reported and the step is then still without an action. In the finger rows the last step is
  // the faulty one, and the steps before it set up which fingers are down.
  const struct {
    const char* script;
    const char* problem;
  } cases[] = {
      {R"({})", R"(script.json: expected an array of steps [{"at": seconds, ...}, ...], found an object)"},
      // A recording: the steps with the save they were played on.
      {R"({"save": {}, "steps": {}})",
       R"(script.json: /steps: expected an array of steps [{"at": seconds, ...}, ...], found an object)"},
      {R"({"save": {}, "steps": [{"at": 0}]})",
       "script.json: /steps/0: a step needs an action: fingerDown, fingerUp, fingerMove, tap, call, joystick, screen, "
       "safeArea or post"},
      {R"({"save": [1], "steps": []})",
       "script.json: /save: expected an object of save keys and whole numbers, found an array"},
      {R"({"save": {"coins": 1.5}, "steps": []})",
       "script.json: /save/coins: a save value is a whole number of 32 bits, found the number 1.5"},
      {R"({"save": {"coins": 4294967296}, "steps": []})",
       "script.json: /save/coins: a save value is a whole number of 32 bits, found the number 4294967296"},
      {R"({"steps": [], "seed": 3})", R"(script.json: /seed: unknown key of a recording; it has "save" and "steps")"},
      {R"([5])", R"(script.json: /0: expected a step {"at": seconds, ...}, found the number 5)"},
      // Time.
      {R"([{"tap": [1, 1]}])", R"(script.json: /0: every step needs an "at": when it runs, in seconds of game time)"},
      {R"([{"at": "soon", "tap": [1, 1]}])",
       R"(script.json: /0/at: expected seconds of game time, a number of 0 or more, found the string "soon")"},
      {R"([{"at": -0.5, "tap": [1, 1]}])",
       "script.json: /0/at: expected seconds of game time, a number of 0 or more, found the number -0.5"},
      {R"([{"at": 1, "tap": [1, 1]}, {"at": 0.5, "tap": [1, 1]}])",
       "script.json: /1/at: 0.5 is earlier than the step before it (1); steps go in time order"},
      {R"([{"at": 5.25, "tap": [1, 1]}])",
       "script.json: /0/at: 5.25 is after the end of the run at 5 seconds of game time; run longer with --seconds"},
      // Shape.
      {R"([{"at": 0}])",
       "script.json: /0: a step needs an action: fingerDown, fingerUp, fingerMove, tap, call, joystick, screen, safeArea or "
       "post"},
      {R"([{"at": 0, "tap": [1, 1], "call": "@Coins.Roll"}])",
       "script.json: /0: a step takes one action; found tap and call"},
      {R"([{"at": 0, "swipe": [1, 1]}])",
       "script.json: /0/swipe: unknown field of a step (expected at; fingerDown, fingerUp, fingerMove, tap, call, joystick, "
       "screen, safeArea or post; finger, args, for or on)\nscript.json: /0: a step needs an action: fingerDown, fingerUp, "
       "fingerMove, tap, call, joystick, screen, safeArea or post"},
      // Fingers.
      {R"([{"at": 0, "tap": [1]}])", "script.json: /0/tap: expected an array of 2 numbers [x, y], found an array"},
      {R"([{"at": 0, "tap": [1081, 5]}])",
       "script.json: /0/tap: [1081,5] is outside the screen (1080 x 1920 pixels, origin bottom-left)"},
      {R"([{"at": 0, "tap": [5, -1]}])",
       "script.json: /0/tap: [5,-1] is outside the screen (1080 x 1920 pixels, origin bottom-left)"},
      {R"([{"at": 0, "tap": [5, 5], "finger": 10}])",
       "script.json: /0/finger: expected a finger number from 0 to 9, found the number 10"},
      {R"([{"at": 0, "tap": [5, 5], "args": []}])", "script.json: /0/args: only call steps take args"},
      {R"([{"at": 0, "fingerUp": [5, 5]}])",
       "script.json: /0/fingerUp: finger 0 is not down; put it down with a fingerDown step first"},
      {R"([{"at": 0, "fingerMove": [5, 5], "finger": 3}])",
       "script.json: /0/fingerMove: finger 3 is not down; a finger moves only while it is down"},
      {R"([{"at": 0, "fingerDown": [5, 5]}, {"at": 1, "fingerUp": [5, 5]}, {"at": 2, "fingerMove": [9, 9]}])",
       "script.json: /2/fingerMove: finger 0 is not down; a finger moves only while it is down"},
      {R"([{"at": 0, "fingerDown": [5, 5], "finger": 2}, {"at": 0, "fingerDown": [5, 5], "finger": 2}])",
       "script.json: /1/fingerDown: finger 2 is already down (since step 0)"},
      {R"([{"at": 0, "fingerDown": [5, 5]}, {"at": 1, "tap": [5, 5]}])",
       "script.json: /1/tap: finger 0 is down (since step 0); a tap needs it up"},
      // Posts.
      {R"([{"at": 0, "post": "http://127.0.0.1/"}])",
       R"(script.json: /0/post: expected {"url": "http://...", "body": "text", "headers": {"Name": "value"}}, found the string "http://127.0.0.1/")"},
      {R"([{"at": 0, "post": {"body": "x"}}])",
       R"(script.json: /0/post: a post needs a "url": the http:// or https:// address to send it to)"},
      {R"([{"at": 0, "post": {"url": "file:///etc/passwd"}}])",
       R"(script.json: /0/post/url: expected an http:// or https:// address, found the string "file:///etc/passwd")"},
      {R"([{"at": 0, "post": {"url": "https://"}}])",
       R"(script.json: /0/post/url: expected an http:// or https:// address, found the string "https://")"},
      {R"([{"at": 0, "post": {"url": "http://a/", "body": 5}}])",
       "script.json: /0/post/body: expected the body as a string, found the number 5"},
      {R"([{"at": 0, "post": {"url": "http://a/", "method": "GET"}}])",
       "script.json: /0/post/method: unknown field of a post (expected url, body or headers)"},
      {R"([{"at": 0, "post": {"url": "http://a/", "headers": ["X-A: 1"]}}])",
       "script.json: /0/post/headers: expected an object of header names and their values, found an array"},
      {R"([{"at": 0, "post": {"url": "http://a/", "headers": {"X-A": "1\r\nX-B: 2"}}}])",
       "script.json: /0/post/headers/X-A: a header value holds no line break"},
      {R"([{"at": 0, "post": {"url": "http://a/", "headers": {"X-A: 1": "2"}}}])",
       "script.json: /0/post/headers/X-A: 1: a header name holds no line break and no colon"},
      {R"([{"at": 0, "post": {"url": "http://a/", "headers": {"": "2"}}}])",
       "script.json: /0/post/headers/: a header needs a name"},
      {R"([{"at": 0, "post": {"url": "http://a/", "headers": {"X-A": 1}}}])",
       "script.json: /0/post/headers/X-A: expected the header's value as a string, found the number 1"},
      {R"([{"at": 0, "post": {"url": "http://a/"}, "finger": 1}])", "script.json: /0/finger: a post step takes no finger"},
      // Calls.
      {R"([{"at": 0, "call": 5}])",
       R"(script.json: /0/call: expected "@Asset.Operation", "#id.Operation" or "#id/Type.Operation", found the number 5)"},
      {R"([{"at": 0, "call": "@Coins.Add", "args": [1], "finger": 1}])",
       "script.json: /0/finger: only finger steps take a finger"},
      {R"([{"at": 0, "call": "@Wallet.Add", "args": [1]}])", R"(script.json: /0/call: no data asset named "Wallet")"},
      {R"([{"at": 0, "call": "@Coins.Proceed"}])",
       R"(script.json: /0/call: unknown operation "Proceed" of HeadlessTestCounter)"},
      {R"([{"at": 0, "call": "#table/Wallet.Add"}])", R"(script.json: /0/call: unknown type "Wallet")"},
      {R"([{"at": 0, "call": "#table/HeadlessTestCounter.Roll"}])",
       R"(script.json: /0/call: "HeadlessTestCounter" is not a component type)"},
      {R"([{"at": 0, "call": "#chair.SetActive", "args": [true]}])",
       R"(script.json: /0/call: no object has the id "chair" in the scenes of the build or in a template)"},
      {R"([{"at": 0, "call": "#table/HeadlessTestTapCounter.SetActive", "args": [true]}])",
       R"(script.json: /0/call: unknown operation "SetActive" of HeadlessTestTapCounter)"},
      {R"([{"at": 0, "call": "@Coins.Add"}])", "script.json: /0/call: Add takes 1 argument (int32), found 0"},
      {R"([{"at": 0, "call": "@Coins.Roll", "args": [1]}])",
       "script.json: /0/args: Roll takes 0 arguments (), found 1"},
      {R"([{"at": 0, "call": "@Coins.Add", "args": {"amount": 1}}])",
       "script.json: /0/args: expected an array of arguments, found an object"},
      {R"([{"at": 0, "call": "#door.SetActive", "args": ["yes"]}])",
       R"(script.json: /0/args/0: expected true or false, found the string "yes")"},
  };
  // The script is added to the failure message, as the table's rows have no names.
  for (const auto& c : cases) EXPECT_EQ(Problems(c.script), c.problem) << c.script;

  // Calls that do not fit any form.
  for (const char* call : {"Coins.Add", "@Coins", "@Coins.", "@.Add", "#.SetActive", "#table/.Forget", "@Co ins.Add",
                           "#table.Set-Active", "#ta ble.SetActive", "@../Coins.Add"}) {
    // These calls have an empty part, no operation, or a character such as a space, a dash or a
    // slash where a name belongs. They fail on form alone, before any asset or object is looked
    // up, so they share one message that quotes the call.
    EXPECT_EQ(Problems(std::string(R"([{"at": 0, "call": ")") + call + R"("}])"),
              std::string(R"(script.json: /0/call: expected "@Asset.Operation", "#id.Operation" or )") +
                  R"("#id/Type.Operation", found ")" + call + "\"")
        << call;
  }
}

// Taps can aim at an object by id instead of a point, and a joystick step holds a deflection for a
// while. Such a step occupies its finger for that whole time.
TEST_F(HeadlessScriptTest, ReadsTapsOnObjectsAndJoystickSteps) {
  Engine::LoadReport report;
  Script script;
  // The first joystick holds finger 0 from 0 to 1, and the last tap uses finger 0 at exactly 1, so
  // the end of a hold already counts as free. The other joystick overlaps that tap but uses finger
  // 1.
  ASSERT_TRUE(ReadScript(Engine::Json::parse(R"([
    {"at": 0, "tap": "#lamp", "finger": 2},
    {"at": 0, "joystick": [-1, 0.5], "for": 1},
    {"at": 1, "joystick": [0, 1], "for": 0.5, "on": "#table", "finger": 1},
    {"at": 1, "tap": [5, 5]}
  ])"),
                         "script.json", checks, report, script))
      << report.Format();
  ASSERT_EQ(script.steps.size(), 4u);
  // The flag tells the two kinds of tap apart; here the id says where to tap.
  EXPECT_TRUE(script.steps[0].onObject);
  EXPECT_EQ(script.steps[0].objectId, "lamp");
  EXPECT_EQ(script.steps[0].finger, 2);
  const ScriptStep& stick = script.steps[1];
  EXPECT_EQ(stick.action, ScriptStep::Action::Joystick);
  EXPECT_EQ(stick.deflection, Engine::Vector2(-1.0f, 0.5f));
  EXPECT_EQ(stick.duration, 1.0);
  // Without `on` the step names no particular joystick object.
  EXPECT_FALSE(stick.onObject);
  EXPECT_EQ(script.steps[2].objectId, "table");
  EXPECT_EQ(script.steps[2].finger, 1);
}

// Covers the limits of both step kinds and the fingers they share. A joystick must also be let go
// within the run: starting at 4.5 and held for 1 it ends at 5.5, past the end at 5, although its
// start is in time.
TEST_F(HeadlessScriptTest, ChecksTapsOnObjectsAndJoystickSteps) {
  const struct {
    const char* script;
    const char* problem;
  } cases[] = {
      {R"([{"at": 0, "tap": "#chair"}])",
       R"(script.json: /0/tap: no object has the id "chair" in the scenes of the build or in a template)"},
      {R"([{"at": 0, "tap": "lamp"}])", R"(script.json: /0/tap: expected an object as "#id", found the string "lamp")"},
      {R"([{"at": 0, "tap": [5, 5], "for": 1}])", "script.json: /0/for: only joystick steps take for"},
      {R"([{"at": 0, "call": "@Coins.Roll", "on": "#lamp"}])", "script.json: /0/on: only joystick steps take on"},
      {R"([{"at": 0, "joystick": [1.5, 0], "for": 1}])",
       "script.json: /0/joystick: a deflection is [horizontal, vertical], each from -1 to 1, found [1.5,0]"},
      {R"([{"at": 0, "joystick": 1, "for": 1}])",
       "script.json: /0/joystick: expected an array of 2 numbers [x, y], found the number 1"},
      {R"([{"at": 0, "joystick": [1, 0]}])",
       R"(script.json: /0: a joystick step needs "for": how many seconds of game time to hold the deflection)"},
      {R"([{"at": 0, "joystick": [1, 0], "for": -1}])",
       "script.json: /0/for: expected seconds of game time, a number of 0 or more, found the number -1"},
      {R"([{"at": 4.5, "joystick": [1, 0], "for": 1}])",
       "script.json: /0/for: the joystick is let go at 5.5, after the end of the run at 5 seconds of game time; run "
       "longer with --seconds"},
      {R"([{"at": 0, "joystick": [1, 0], "for": 1, "on": "#chair"}])",
       R"(script.json: /0/on: no object has the id "chair" in the scenes of the build or in a template)"},
      {R"([{"at": 0, "fingerDown": [5, 5]}, {"at": 0, "joystick": [1, 0], "for": 1}])",
       "script.json: /1/joystick: finger 0 is down (since step 0); a joystick step needs it up"},
      // The joystick's finger is held until the step lets it go; then it is free again.
      {R"([{"at": 0, "joystick": [1, 0], "for": 1}, {"at": 0.5, "tap": [5, 5]}])",
       "script.json: /1/tap: finger 0 is held by the joystick of step 0 until 1"},
      {R"([{"at": 0, "joystick": [1, 0], "for": 1}, {"at": 0.5, "joystick": [0, 1], "for": 1}])",
       "script.json: /1/joystick: finger 0 is held by the joystick of step 0 until 1"},
      {R"([{"at": 0, "joystick": [1, 0], "for": 1}, {"at": 1, "fingerDown": [5, 5]}])", ""},
      {R"([{"at": 0, "joystick": [1, 0], "for": 1}, {"at": 0.5, "tap": [5, 5], "finger": 1}])", ""},
  };
  // Rows with an empty problem must pass. They show that a finger is free again at the moment the
  // hold ends, and that a hold on finger 0 does not block finger 1.
  for (const auto& c : cases) EXPECT_EQ(Problems(c.script), c.problem) << c.script;
}

// A screen step changes what later steps are measured against, so the checks follow the size and
// the safe area through the script instead of using the project's screen throughout.
TEST_F(HeadlessScriptTest, ChecksScreenSteps) {
  // In the first row the tap at x 2000 is valid only because the screen has become 2340 wide. For
  // the safe areas, 100 + 1900 = 2000 passes the height of 1920, while 100 + 1820 = 1920 just
  // fits, until the screen shrinks to 1280 under it.
  const struct {
    const char* script;
    const char* problem;
  } cases[] = {
      {R"([{"at": 0, "screen": [2340, 1080], "safeArea": [100, 0, 2140, 1080]}, {"at": 1, "safeArea": [0, 0, 2340, 1080]},
           {"at": 1, "tap": [2000, 500]}])",
       ""},
      // Later finger steps are checked against the new screen.
      {R"([{"at": 0, "screen": [720, 1280]}, {"at": 1, "tap": [1000, 500]}])",
       "script.json: /1/tap: [1000,500] is outside the screen (720 x 1280 pixels, origin bottom-left)"},
      {R"([{"at": 0, "screen": [0, 1280]}])",
       "script.json: /0/screen: a screen is [width, height] in whole pixels, each from 1 to 65536, found [0,1280]"},
      {R"([{"at": 0, "screen": [720.5, 1280]}])",
       "script.json: /0/screen: a screen is [width, height] in whole pixels, each from 1 to 65536, found [720.5,1280]"},
      {R"([{"at": 0, "safeArea": [0, -1, 1080, 1920]}])",
       "script.json: /0/safeArea: a safe area is [x, y, w, h] in whole pixels from the bottom-left corner, found "
       "[0,-1,1080,1920]"},
      {R"([{"at": 0, "safeArea": [0, 100, 1080, 1900]}])",
       "script.json: /0/safeArea: the safe area [0, 100, 1080, 1900] reaches past the screen of 1080 x 1920 pixels"},
      // A safe area set before stays as set, so a smaller screen must come with one that fits.
      {R"([{"at": 0, "safeArea": [0, 100, 1080, 1820]}, {"at": 1, "screen": [720, 1280]}])",
       "script.json: /1/screen: the safe area [0, 100, 1080, 1820] reaches past the screen of 720 x 1280 pixels"},
      {R"([{"at": 0, "screen": [720, 1280], "finger": 1}])", "script.json: /0/finger: a screen step takes no finger"},
  };
  for (const auto& c : cases) EXPECT_EQ(Problems(c.script), c.problem) << c.script;
}

// A call picks among an operation's forms as a response list does: "args": [] (or none) the form
// without parameters, [7] the typed one; a count that no form takes names them all.
TEST_F(HeadlessScriptTest, CallsChooseAmongAnOperationsFormsAsResponseListsDo) {
  // The fixture's database has loaded by now and would not hold this asset, so a second one is
  // loaded from the same folder.
  root.Write("data/Ping.json", R"({"type": "IntGameEvent"})");
  Engine::AssetDatabase withChannel{root.Root()};
  Engine::LoadReport loaded;
  ASSERT_TRUE(withChannel.LoadAll(loaded)) << loaded.Format();
  // The helper used further down reads these checks too, so its scripts also see the new channel.
  checks.assets = &withChannel;

  Engine::LoadReport report;
  Script script;
  ASSERT_TRUE(ReadScript(Engine::Json::parse(R"([
    {"at": 0, "call": "@Ping.Raise", "args": []},
    {"at": 0, "call": "@Ping.Raise", "args": [7]},
    {"at": 0, "call": "@Ping.Raise"}
  ])"),
                         "script.json", checks, report, script))
      << report.Format();
  auto* ping = withChannel.Get<Corvane::IntGameEvent>("Ping");
  ASSERT_NE(ping, nullptr);
  // Declared before the subscriptions that capture it by reference, so it is destroyed after them.
  std::vector<std::string> heard;
  // The base class has to be named to reach the form without a value; a plain call on the channel,
  // as below, subscribes to the typed one.
  Engine::Disposable plain =
      ping->GameEventBase<>::Subscribe([&heard](const Engine::Rx::Unit&) { heard.push_back("()"); });
  Engine::Disposable typed =
      ping->Subscribe([&heard](const std::int32_t& value) { heard.push_back("(" + std::to_string(value) + ")"); });
  // Runs the bound operations directly, without a game around them, so what is heard shows which
  // form each step was bound to while reading.
  for (const ScriptStep& step : script.steps) step.invoke(*step.asset);
  // The value 7 reaches the typed listener alone and the other two calls the plain one, so no form
  // sets off the other.
  EXPECT_THAT(heard, ElementsAre("()", "(7)", "()"));

  // Two arguments fit neither form, so the message lists both.
  EXPECT_EQ(Problems(R"([{"at": 0, "call": "@Ping.Raise", "args": [1, 2]}])"),
            "script.json: /0/args: Raise takes (int32) or (), found 2 arguments");
  // With one argument the count settles the form, and the error can point at the argument itself.
  EXPECT_EQ(
      Problems(R"([{"at": 0, "call": "@Ping.Raise", "args": ["loud"]}])"),
      R"(script.json: /0/args/0: expected a whole number from -2147483648 to 2147483647, found the string "loud")");
}

// Reading goes on after a bad step, so one pass lists the lot. The good step at index 1 adds no
// line. The step at index 2 is refused for its finger, yet its time still counts: 1.5 is compared
// with its 2.
TEST_F(HeadlessScriptTest, ReportsEveryBadStepAtOnce) {
  EXPECT_EQ(Problems(R"([
    {"at": 0, "call": "@Coins.Proceed"},
    {"at": 1, "tap": [1, 1]},
    {"at": 2, "tap": [1, 1], "finger": -1},
    {"at": 1.5, "call": "@Coins.Roll"}
  ])"),
            "script.json: /0/call: unknown operation \"Proceed\" of HeadlessTestCounter\n"
            "script.json: /2/finger: expected a finger number from 0 to 9, found the number -1\n"
            "script.json: /3/at: 1.5 is earlier than the step before it (2); steps go in time order");
}

TEST_F(HeadlessScriptTest, RunsOfFramesLeaveTheEndUnchecked) {
  // With no end time, as in a run measured in frames, a step at 1000 seconds cannot be called too
  // late, and the check is skipped.
  checks.endTime.reset();
  EXPECT_EQ(Problems(R"([{"at": 1000, "tap": [1, 1]}])"), "");
}

TEST_F(HeadlessScriptTest, FilesThatAreNotJsonSayWhere) {
  const std::string path = root.File("broken.json");
  TestSupport::TempFolder::WriteFile(path, "[{\"at\": 0,\n  \"tap\": [1, 1]\n");
  Engine::LoadReport report;
  Script script;
  // The second argument is the name that messages use, which keeps the temporary folder's path out
  // of them.
  EXPECT_FALSE(LoadScript(path, "broken.json", checks, report, script));
  EXPECT_THAT(report.Format(), ::testing::StartsWith("broken.json: not valid JSON: parse error at line 3"));
  // Emptied so that the exact comparison below sees only the second file's problem.
  report = {};
  // A missing file is told apart from one that cannot be parsed.
  EXPECT_FALSE(LoadScript(root.File("missing.json"), "missing.json", checks, report, script));
  EXPECT_EQ(report.Format(), "missing.json: no such file");
}

}  // namespace
}  // namespace App
