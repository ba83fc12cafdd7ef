// Scripted taps and joystick steps on an interface, through the headless runner in this process
// and through the real program.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "app/validate_command.h"
#include "headless_test_game.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/input/joystick.h"
#include "platform/store/save_store.h"
#include "support/run_program.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::TempFolder;

// Stores its object's joystick deflection (x 100, rounded) under "stickX" and "stickY" whenever it
// changes, so the trace shows what the joystick read.
class StickRecorder final : public Engine::Component {
public:
  void Update() override {
    const Engine::Joystick* stick = GetSceneObject().GetComponent<Engine::Joystick>();
    const int x = static_cast<int>(std::lround(stick->Horizontal() * 100.0f));
    const int y = static_cast<int>(std::lround(stick->Vertical() * 100.0f));
    if (x != _x) Engine::SaveStore::Current().SetInt("stickX", _x = x);
    if (y != _y) Engine::SaveStore::Current().SetInt("stickY", _y = y);
  }

private:
  int _x = 0;
  int _y = 0;
};

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<StickRecorder>("HeadlessTestStickRecorder");
});

// A start button at the top centre (400 x 200, 100 below the top edge) that raises "Clicked", a
// hidden panel, a 400 x 400 joystick centred at (300, 300), a camera 10 units behind the origin
// and a crate with a collider 10 units in front of it. Only engine and channel types, so the real program reads it.
void WriteInterface(const TempFolder& root, bool withRecorder, const std::string& font = "DejaVuSans") {
  root.Write("project.json", R"({"scenes": ["Hud"]})");
  root.Write("data/Clicked.json", R"({"type": "GameEvent"})");
  const std::string recorder = withRecorder ? R"(, {"type": "HeadlessTestStickRecorder"})" : "";
  root.Write("scenes/Hud.json", R"({"objects": [
    {"id": "hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
    {"id": "start", "parent": "#hud", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
       "anchoredPosition": [0, -100], "sizeDelta": [400, 200]},
      {"type": "Image", "color": [0.2, 0.6, 1, 1]},
      {"type": "Button", "onClick": [{"target": "@Clicked", "call": "Raise"}]}]},
    {"id": "caption", "parent": "#start", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "TextLabel", "text": "<b>Tap</b> to start", "alignment": "MiddleCenter", "font": ")" +
                                    font + R"("}]},
    {"id": "hidden", "parent": "#hud", "active": false, "components": [{"type": "RectTransform"}]},
    {"id": "stick", "parent": "#hud", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [300, 300],
       "sizeDelta": [400, 400]},
      {"type": "Joystick"})" + recorder +
                                    R"(]},
    {"id": "camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"id": "crate", "position": [0, 0, 0], "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}
  ]})");
}

struct Result {
  int code = -1;
  std::string out;
  std::string err;

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

class HeadlessInterfaceTest : public ::testing::Test {
protected:
  Result Run(bool withRecorder, const std::string& script, std::vector<std::string> words,
             const std::string& font = "DejaVuSans") {
    WriteInterface(root, withRecorder, font);
    TempFolder::WriteFile(root.File("script.json"), script);
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    line.words = {"--script", root.File("script.json"), "--seconds", "1.5"};
    line.words.insert(line.words.end(), words.begin(), words.end());
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunHeadlessCommand(line, out, err);
    return {code, out.str(), err.str()};
  }
  TempFolder root;
};

TEST_F(HeadlessInterfaceTest, TapsNamedObjectsWhereTheyAreOnTheScreen) {
  const Result result = Run(false, R"([
    {"at": 0.1, "tap": "#caption"},
    {"at": 0.2, "tap": "#crate"},
    {"at": 0.3, "tap": [540, 1800]}
  ])",
                            {"--screen", "1080x2340"});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = result.Lines();
  // The caption fills the button, 200 below the top of a 2340-pixel screen at its centre; the
  // caption takes no taps, so the tap hits the button, whose click raises the channel.
  EXPECT_THAT(
      lines,
      Contains(R"({"frame":6,"time":0.100000,"kind":"input","event":"fingerUp","finger":0,"position":[540,2140]})"));
  EXPECT_THAT(
      lines,
      Contains(
          R"({"frame":6,"time":0.100000,"kind":"input.tap","finger":0,"position":[540,2140],"via":"interface","object":"start","id":"start"})"));
  EXPECT_THAT(lines, Contains(R"({"frame":6,"time":0.100000,"kind":"channel.raise","channel":"Clicked"})"));
  // The crate is straight ahead of the camera: the centre of the screen. Nothing takes taps there
  // in the interface, so the camera ray finds the crate's collider; above it, nothing.
  EXPECT_THAT(
      lines,
      Contains(
          R"({"frame":12,"time":0.200000,"kind":"input.tap","finger":0,"position":[540,1170],"via":"collider","object":"crate","id":"crate"})"));
  EXPECT_THAT(lines, Contains(HasSubstr(R"("kind":"input.tap","finger":0,"position":[540,1800],"via":"none")")));
}

TEST_F(HeadlessInterfaceTest, HoldsTheJoystickForTheStepsTime) {
  const Result result = Run(true, R"([
    {"at": 0.5, "joystick": [0.6, -0.8], "for": 0.5, "on": "#stick", "finger": 3},
    {"at": 1, "tap": [10, 10], "finger": 3}
  ])",
                            {});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = result.Lines();
  // Down at the centre, moved at once by the deflection times the reach (200 pixels).
  EXPECT_THAT(
      lines,
      Contains(R"({"frame":30,"time":0.500000,"kind":"input","event":"fingerDown","finger":3,"position":[300,300]})"));
  EXPECT_THAT(
      lines,
      Contains(R"({"frame":30,"time":0.500000,"kind":"input","event":"fingerMove","finger":3,"position":[420,140]})"));
  // The game reads the deflection in the same frame's update, and back to 0 once it is let go.
  EXPECT_THAT(lines, Contains(R"({"frame":30,"time":0.500000,"kind":"store.set","key":"stickX","value":60})"));
  EXPECT_THAT(lines, Contains(R"({"frame":30,"time":0.500000,"kind":"store.set","key":"stickY","value":-80})"));
  EXPECT_THAT(
      lines,
      Contains(R"({"frame":60,"time":1.000000,"kind":"input","event":"fingerUp","finger":3,"position":[420,140]})"));
  EXPECT_THAT(lines, Contains(R"({"frame":60,"time":1.000000,"kind":"store.set","key":"stickX","value":0})"));
  // The finger is free for the tap due at the moment the joystick lets it go.
  EXPECT_THAT(lines, Contains(HasSubstr(R"("kind":"input.tap","finger":3,"position":[10,10])")));
}

TEST_F(HeadlessInterfaceTest, AScreenStepChangesTheScreenTheInterfaceIsLaidOutOn) {
  const Result result = Run(false, R"([
    {"at": 0.1, "tap": "#start"},
    {"at": 0.2, "screen": [1080, 2340], "safeArea": [0, 100, 1080, 2140]},
    {"at": 0.3, "tap": "#start"}
  ])",
                            {});
  ASSERT_EQ(result.code, 0) << result.err;
  const std::vector<std::string> lines = result.Lines();
  EXPECT_THAT(lines, Contains(HasSubstr(R"("kind":"input.tap","finger":0,"position":[540,1720],"via":"interface")")));
  EXPECT_THAT(
      lines,
      Contains(
          R"({"frame":12,"time":0.200000,"kind":"screen.change","width":1080,"height":2340,"safeArea":[0,100,1080,2140]})"));
  EXPECT_THAT(lines, Contains(HasSubstr(R"("kind":"input.tap","finger":0,"position":[540,2140],"via":"interface")")));
}

TEST_F(HeadlessInterfaceTest, StepsOnObjectsThatAreNotThereFailWhenDue) {
  const Result result = Run(false, R"([
    {"at": 0.1, "tap": "#hidden"},
    {"at": 0.2, "joystick": [1, 0], "for": 0.1, "on": "#crate"}
  ])",
                            {});
  EXPECT_EQ(result.code, 1);
  EXPECT_THAT(result.err,
              HasSubstr(R"(script.json: /0/tap: object "hidden" is not active, so it is not on the screen (frame 6))"));
  EXPECT_THAT(result.err, HasSubstr(R"(script.json: /1/on: object "crate" has no Joystick component (frame 12))"));
  EXPECT_THAT(result.Lines(), Contains(HasSubstr(R"("kind":"run.end","errors":2)")));
}

TEST_F(HeadlessInterfaceTest, RefusesASafeAreaPastTheProjectsScreen) {
  const Result result = Run(false, "[]", {"--safe-area", "0,100,1080,1900"});
  EXPECT_EQ(result.code, 2);
  EXPECT_THAT(result.err, HasSubstr("--safe-area 0,100,1080,1900 reaches past the screen of 1080x1920 pixels"));
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Run(false, "[]", {"--safe-area", "0,100,1080,1820"}).code, 0);
}

TEST_F(HeadlessInterfaceTest, AMissingFontIsReportedAndTheRunGoesOnWithoutThatText) {
  const Result result = Run(false, R"([{"at": 0.5, "tap": "#start"}])", {}, "NoSuchFont");
  EXPECT_EQ(result.code, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr(R"(warning: font "NoSuchFont" cannot be read from )"));
  EXPECT_THAT(result.Lines(),
              Contains(HasSubstr(R"("kind":"diagnostic","level":"warning","text":"font \"NoSuchFont\")")));
  EXPECT_THAT(result.Lines(), Contains(HasSubstr(R"("kind":"channel.raise","channel":"Clicked")")));
}

TEST_F(HeadlessInterfaceTest, ValidationRefusesInterfaceValuesThatCannotWork) {
  WriteInterface(root, false);
  root.Write("scenes/Hud.json", R"({"objects": [
    {"id": "hud", "components": [{"type": "Canvas", "matchWidthOrHeight": 2}]},
    {"id": "stick", "parent": "#hud", "components": [{"type": "RectTransform"}, {"type": "Joystick", "deadZone": 1}]},
    {"id": "label", "parent": "#hud", "components": [{"type": "TextLabel", "fontSize": 0}]},
    {"id": "camera", "components": [{"type": "Camera", "fieldOfView": 180}]}
  ]})");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(RunValidateCommand(ParseCommandLine({"validate", root.Root()}), out, err), 1);
  EXPECT_THAT(err.str(), HasSubstr("4 problems in 1 file"));
  EXPECT_THAT(out.str(), HasSubstr("scenes/Hud.json: /objects/0/components/0/matchWidthOrHeight: expected a number "
                                   "from 0 (width) to 1 (height)"));
  EXPECT_THAT(out.str(), HasSubstr("deadZone: expected a dead zone from 0 up to (not including) 1"));
  EXPECT_THAT(out.str(), HasSubstr("fontSize: expected a positive font size"));
  EXPECT_THAT(out.str(), HasSubstr("fieldOfView: expected a field of view between 0 and 180 degrees"));
}

// The real program, with the interface's types as it registers them.
TEST_F(HeadlessInterfaceTest, TheProgramTapsAButtonOnAGivenScreen) {
  WriteInterface(root, false);
  TempFolder::WriteFile(root.File("script.json"), R"([{"at": 0.5, "tap": "#start"}])");
  const TestSupport::ProgramRun run =
      TestSupport::RunProgram("headless --assets '" + root.Root().string() + "' --script '" + root.File("script.json") +
                                  "' --seconds 1 --screen 720x1280 --safe-area 0,40,720,1200",
                              TestSupport::Errors::ToLog);
  ASSERT_NE(run.code, -1) << "the program did not start or did not end by itself";
  EXPECT_EQ(run.code, 0) << run.out;
  const std::string& out = run.out;
  // A 720-wide screen scales the 1080-wide reference by 2/3: the button's centre is 200 x 2/3
  // below the top.
  EXPECT_THAT(
      out,
      HasSubstr(
          R"("kind":"input.tap","finger":0,"position":[360,1146.6666],"via":"interface","object":"start","id":"start"})"));
  EXPECT_THAT(out, HasSubstr(R"("kind":"channel.raise","channel":"Clicked"})"));
  EXPECT_THAT(out, Not(HasSubstr("diagnostic")));
}

}  // namespace
}  // namespace App
