// A headless run of a scene with physics: bodies fall, a scripted call pushes one, and the trace
// shows what touched what.
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Both triggers stand in the card's path, so the silence of the gate comes from the ignored layer
// pair and not from a miss.
TEST(HeadlessPhysics, TracesEntersAndExitsOfAScriptedThrow) {
  TestSupport::TempFolder root;
  // The empty names hold places in the list, which puts Card at index 6 and Blade at 7.
  root.Write("project.json", R"({"scenes": ["Drop"], "layers": ["Default", "", "", "", "", "", "Card", "Blade"],
                                 "ignoredLayerPairs": [["Card", "Blade"]]})");
  // Along z the gate covers 2.5 to 3.5 and the zone 5.5 to 6.5. The card's lower edge is at 0.5 -
  // 0.45 = 0.05, just above the floor's top at 0, and without gravity it stays there.
  root.Write("scenes/Drop.json", R"({"objects": [
    {"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "gate", "position": [0, 0.5, 3], "layer": "Blade",
     "components": [{"type": "BoxCollider", "size": [4, 4, 1], "isTrigger": true}]},
    {"id": "zone", "position": [0, 0.5, 6],
     "components": [{"type": "BoxCollider", "size": [4, 4, 1], "isTrigger": true}]},
    {"id": "card", "position": [0, 0.5, 0], "layer": "Card",
     "components": [{"type": "BoxCollider", "size": [0.6, 0.9, 0.05]}, {"type": "Rigidbody", "useGravity": false}]}
  ]})");
  const std::string script = root.File("throw.json");
  // The doubled brackets make one vector argument out of three numbers. At 60 units a second the
  // card is past the zone about 0.11 s after the push, well before the run ends at 0.5 s.
  TestSupport::TempFolder::WriteFile(script, R"([{"at": 0.1, "call": "#card/Rigidbody.SetVelocity", "args": [[0, 0, 60]]}])");
  App::CommandLine line;
  line.command = "headless";
  line.assetRoot = root.Root();
  line.words = {"--script", script, "--seconds", "0.5"};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(App::RunHeadlessCommand(line, out, err), 0) << err.str();
  const std::string trace = out.str();
  EXPECT_THAT(trace, HasSubstr(R"("kind":"physics.enter","type":"trigger","a":"zone","b":"card"})"));
  EXPECT_THAT(trace, HasSubstr(R"("kind":"physics.exit","type":"trigger","a":"zone","b":"card"})"));
  // The card's layer ignores the gate's, as the project says.
  EXPECT_THAT(trace, Not(HasSubstr(R"("a":"gate")")));
}

}  // namespace
