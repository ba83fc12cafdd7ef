// Slow motion and the camera's success shot in a headless run: a scripted card success slows the
// clock, and the camera's reset half a second of game time later brings it back.
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::ElementsAre;
using TestSupport::TempFolder;

// Follows one success through the camera, the clock and the haptics. They share the event channel
// or the script's timing, and the trace is the only thing checked, so both the order of its lines
// and their times matter.
TEST(HeadlessPresentation, ACardSuccessSlowsTheGameUntilTheCameraHasShownIt) {
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  // The scene and the manager refer to these channels by name with `@`, so the file names must
  // match those references.
  for (const char* channel : {"OnCardSuccess", "OnGameStarted", "OnGameWon", "OnGameLost", "OnGameEnded"}) {
    root.Write(std::string("data/") + channel + ".json", R"({"type": "GameEvent"})");
  }
  root.Write("data/GameManager.json", R"({"type": "GameManager", "onGameStarted": "@OnGameStarted",
    "onGameWon": "@OnGameWon", "onGameLost": "@OnGameLost", "onGameEnded": "@OnGameEnded"})");
  // The shot's clip lasts 0.5 s, the same time after which the normal shot is expected. No
  // transition leads from Success back to Idle.
  root.Write("animators/CameraRig.json", R"({
    "parameters": [{"name": "Success", "kind": "trigger"}],
    "clips": [{"name": "Idle", "loop": true}, {"name": "Success", "duration": 0.5}],
    "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Success", "clip": "Success"}],
    "transitions": [{"from": "Idle", "to": "Success", "conditions": [{"parameter": "Success"}]}]})");
  root.Write("scenes/Game.json", R"({"objects": [
    {"id": "rig", "name": "CameraRig", "components": [
      {"type": "Animator", "controller": "animator:CameraRig"},
      {"type": "CameraController", "animator": "#rig/Animator", "onCardSuccess": "@OnCardSuccess",
       "zoomCam": "#zoomCam/VirtualCamera", "gameManager": "@GameManager"}]},
    {"id": "zoomCam", "name": "ZoomCam", "parent": "#rig", "components": [{"type": "VirtualCamera"}]},
    {"id": "time", "name": "TimeManager", "components": [
      {"type": "TimeManager", "onCardSuccess": "@OnCardSuccess", "onGameEnded": "@OnGameEnded"}]},
    {"id": "haptics", "name": "Haptics", "components": [{"type": "HapticController"}]}]})");
  const std::string script = root.File("script.json");
  // Steps at the same time run in the order written: the listeners of the raise at 1.0 leave their
  // lines before the haptic call does. The haptic asked for at 1.2 comes after the disabling at
  // 1.1 and must leave no line, so one haptic line is expected in all.
  TempFolder::WriteFile(script, R"([{"at": 0.5, "call": "@GameManager.StartGame"},
    {"at": 1.0, "call": "@OnCardSuccess.Raise"}, {"at": 1.0, "call": "#haptics/HapticController.SuccessHaptic"},
    {"at": 1.1, "call": "#haptics/HapticController.DisableHaptic"},
    {"at": 1.2, "call": "#haptics/HapticController.SuccessHaptic"}])");

  CommandLine line;
  line.command = "headless";
  line.assetRoot = root.Root();
  // The run's length is in game time, so 2 seconds reach past the reset at 1.5 even though the
  // clock is slowed.
  line.words = {"--script", script, "--seconds", "2"};
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(RunHeadlessCommand(line, out, err), 0) << err.str();
  std::vector<std::string> lines;
  std::vector<double> times;
  std::istringstream trace(out.str());
  for (std::string text; std::getline(trace, text);) {
    const bool time = text.find("\"kind\":\"time.scale\"") != std::string::npos;
    const bool shot = text.find("\"kind\":\"camera.shot\"") != std::string::npos;
    if (!time && !shot && text.find("\"kind\":\"haptic.play\"") == std::string::npos) continue;
    const std::size_t at = text.find("\"time\":");
    // Skips the 7 characters of `"time":`; the conversion then stops at the comma after the
    // number.
    times.push_back(std::stod(text.substr(at + 7)));
    // Cut from the kind onwards, so the lines compare without frame and time, which are checked
    // separately with a tolerance.
    lines.push_back(text.substr(text.find("\"kind\"")));
  }
  // The rig subscribed before the time manager here, so it hears the success first.
  EXPECT_THAT(lines, ElementsAre(R"("kind":"time.scale","scale":1,"fixedStep":0.02})",
                                 R"("kind":"camera.shot","shot":"success","follow":""})",
                                 R"("kind":"time.scale","scale":0.3,"fixedStep":0.006})",
                                 R"("kind":"haptic.play","haptic":"Success"})",
                                 R"("kind":"camera.shot","shot":"normal","follow":""})",
                                 R"("kind":"time.scale","scale":1,"fixedStep":0.02})"));
  // Stops the test before the indexing below if a line is missing.
  ASSERT_EQ(times.size(), 6u);
  EXPECT_NEAR(times[2], 1.0, 0.02);
  // Half a second of game time after the success, which took five thirds of a second of real time.
  EXPECT_NEAR(times[4], 1.5, 0.01);
  // Exact equality is meant: the clock returns to full speed in the very frame the camera goes
  // back to its normal shot.
  EXPECT_EQ(times[5], times[4]);
}

}  // namespace
}  // namespace App
