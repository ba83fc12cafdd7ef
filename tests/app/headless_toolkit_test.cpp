// The scene toolkit's raisers through scripted steps of the headless runner.
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"
#include "support/text_lines.h"

namespace App {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;
using TestSupport::TempFolder;

using TestSupport::Lines;

class HeadlessToolkitTest : public ::testing::Test {
protected:
  int Run(const std::string& scene, const std::string& script, std::string& out, std::string& err) {
    root.Write("scenes/Taps.json", scene);
    TempFolder::WriteFile(root.File("script.json"), script);
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    line.words = {"--script", root.File("script.json"), "--seconds", "1"};
    std::ostringstream outStream;
    std::ostringstream errStream;
    const int code = RunHeadlessCommand(line, outStream, errStream);
    out = outStream.str();
    err = errStream.str();
    return code;
  }
  TempFolder root;
};

// A button-like panel with an OnClick that raises "PanelClicked", a crate in front of the camera
// whose OnClick raises "CrateClicked", and a child of the crate (its own collider, no tap
// handler) that passes its taps up to the crate. A switched-off OnClick takes no taps.
TEST_F(HeadlessToolkitTest, ATapOnAnObjectRunsItsOnClickResponses) {
  root.Write("project.json", R"({"scenes": ["Taps"]})");
  root.Write("data/PanelClicked.json", R"({"type": "GameEvent"})");
  root.Write("data/CrateClicked.json", R"({"type": "GameEvent"})");
  root.Write("data/OffClicked.json", R"({"type": "GameEvent"})");
  std::string out;
  std::string err;
  const int code = Run(R"({"objects": [
    {"id": "hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
    {"id": "panel", "parent": "#hud", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [200, 200],
       "sizeDelta": [200, 200]},
      {"type": "OnClick", "onClicked": [{"target": "@PanelClicked", "call": "Raise"}]}]},
    {"id": "off", "parent": "#hud", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "anchoredPosition": [-200, 200],
       "sizeDelta": [200, 200]},
      {"type": "OnClick", "enabled": false, "onClicked": [{"target": "@OffClicked", "call": "Raise"}]}]},
    {"id": "camera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"id": "crate", "components": [{"type": "BoxCollider", "size": [2, 2, 2]},
      {"type": "OnClick", "onClicked": [{"target": "@CrateClicked", "call": "Raise"}]}]},
    {"id": "lid", "parent": "#crate", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]}
  ]})",
                       R"([
    {"at": 0.1, "tap": "#panel"},
    {"at": 0.2, "tap": "#crate"},
    {"at": 0.3, "tap": "#lid"},
    {"at": 0.4, "tap": "#off"},
    {"at": 0.5, "fingerDown": [200, 200]},
    {"at": 0.6, "fingerUp": [400, 200]}
  ])",
                       out, err);
  ASSERT_EQ(code, 0) << err;
  const std::vector<std::string> lines = Lines(out);
  EXPECT_THAT(lines, Contains(R"({"frame":6,"time":0.100000,"kind":"channel.raise","channel":"PanelClicked"})"));
  EXPECT_THAT(lines, Contains(R"({"frame":12,"time":0.200000,"kind":"channel.raise","channel":"CrateClicked"})"));
  EXPECT_THAT(lines, Contains(R"({"frame":18,"time":0.300000,"kind":"channel.raise","channel":"CrateClicked"})"));
  EXPECT_THAT(lines, Not(Contains(HasSubstr(R"("channel":"OffClicked")"))));
  // A swipe is no tap: the panel hears one click in all.
  int panelClicks = 0;
  for (const std::string& line : lines) panelClicks += line.find(R"("channel":"PanelClicked")") != std::string::npos;
  EXPECT_EQ(panelClicks, 1);
}

// An authored zone whose TriggerEnter raises "Entered" half a second after a card tagged "Card"
// comes in; an untagged crate that comes in first is ignored.
TEST_F(HeadlessToolkitTest, AnAuthoredTriggerRaiserAnswersItsTagAfterItsDelay) {
  root.Write("project.json", R"({"scenes": ["Taps"], "tags": ["Card"]})");
  root.Write("data/Entered.json", R"({"type": "GameEvent"})");
  std::string out;
  std::string err;
  const int code = Run(R"({"objects": [
    {"id": "zone", "components": [{"type": "BoxCollider", "size": [2, 2, 2], "isTrigger": true},
      {"type": "TriggerEnter", "tag": "Card", "startDuration": 0.5,
       "onHappened": [{"target": "@Entered", "call": "Raise"}]}]},
    {"id": "crate", "position": [0, 0, 20], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
      {"type": "Rigidbody", "isKinematic": true}]},
    {"id": "card", "tag": "Card", "position": [0, 0, 40], "components": [{"type": "BoxCollider", "size": [0.5, 0.5, 0.5]},
      {"type": "Rigidbody", "isKinematic": true}]}
  ]})",
                       R"([
    {"at": 0.1, "call": "#crate/Transform.SetLocalPosition", "args": [[0, 0, 0]]},
    {"at": 0.2, "call": "#card/Transform.SetLocalPosition", "args": [[0.5, 0, 0]]}
  ])",
                       out, err);
  ASSERT_EQ(code, 0) << err;
  const std::vector<std::string> lines = Lines(out);
  EXPECT_THAT(lines, Contains(HasSubstr(R"("kind":"physics.enter","type":"trigger","a":"zone","b":"crate")")));
  std::vector<std::string> raises;
  for (const std::string& line : lines) {
    if (line.find(R"("channel":"Entered")") != std::string::npos) raises.push_back(line);
  }
  // The card comes in at frame 12 and is seen in that frame's physics step; 30 frames later.
  ASSERT_EQ(raises.size(), 1u);
  EXPECT_THAT(raises[0], HasSubstr(R"({"frame":42,)"));
}

}  // namespace
}  // namespace App
