// Cuts through the real headless runner: authored parts, scripted cuts, the trace they write.
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "support/temp_folder.h"

namespace App {
namespace {

using ::testing::HasSubstr;
using TestSupport::TempFolder;

// Fixture with one scene of two sliceable objects and three scripted cuts, chosen so that one run
// shows a cut that works, one that misses, and a later cut on the object that was missed.
class HeadlessSlicing : public ::testing::Test {
protected:
  HeadlessSlicing() {
    root.Write("project.json", R"({"scenes": ["Game"]})");
    root.Write("data/Glass.json", R"({"type": "Material", "colors": {"_Color": "#40A060"}})");
    root.Write("data/Inside.json", R"({"type": "Material", "textures": {"_MainTex": {"solid": "#FFFFFF"}}})");
    root.Write("scenes/Game.json", R"({"objects": [
      {"id": "bottle", "position": [0, 1, 0], "components": [
        {"type": "MeshFilter", "mesh": {"primitive": "lathe", "segments": 16,
          "profile": [[0.4, -1], [0.45, 0.2], [0.12, 0.6], [0.12, 1]]}},
        {"type": "MeshRenderer", "materials": ["@Glass"]},
        {"type": "Slicer", "capMaterial": "@Inside"}]},
      {"id": "crate", "position": [3, 0, 0], "components": [
        {"type": "MeshFilter", "mesh": {"primitive": "box"}},
        {"type": "Slicer"}]}
    ]})");
    // Each call passes a point and the plane's normal. The second plane is y = 5, far above the
    // crate at y = 0, so it misses and leaves the crate whole for the third cut, whose plane x = 3
    // goes through its position.
    TempFolder::WriteFile(root.File("script.json"), R"([
      {"at": 0.1, "call": "#bottle/Slicer.SliceAlong", "args": [[0, 1.5, 0], [0.2, 1, 0]]},
      {"at": 0.1, "call": "#crate/Slicer.SliceAlong", "args": [[3, 5, 0], [0, 1, 0]]},
      {"at": 0.2, "call": "#crate/Slicer.SliceAlong", "args": [[3, 0.1, 0], [1, 0, 0]]}
    ])");
  }

  std::string Run(int& code) {
    CommandLine line;
    line.command = "headless";
    line.assetRoot = root.Root();
    // Half a second is 30 frames at 60 per second, which leaves room after the last request at
    // frame 12 for its result.
    line.words = {"--script", root.File("script.json"), "--seconds", "0.5"};
    std::ostringstream out, err;
    code = RunHeadlessCommand(line, out, err);
    EXPECT_EQ(err.str().find("error"), std::string::npos) << err.str();
    return out.str();
  }

  static std::vector<std::string> SliceLines(const std::string& trace) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
      // The open-ended prefix takes both slice.request and slice.result. It relies on the trace
      // having no space after the colon.
      if (line.find("\"kind\":\"slice.") != std::string::npos) lines.push_back(line);
    }
    return lines;
  }

  TempFolder root;
};

TEST_F(HeadlessSlicing, ScriptedCutsAreTracedInTheFrameAfterTheirRequest) {
  int code = -1;
  const std::string trace = Run(code);
  EXPECT_EQ(code, 0);
  const auto lines = SliceLines(trace);
  // Three cuts give one request and one result each. The lines are indexed below, so a wrong count
  // has to stop the test here.
  ASSERT_EQ(lines.size(), 6u) << trace;
  // The 4 profile points make 3 bands of 16 segments with 2 triangles each, 96 in all; the other
  // 32 are 16 for each end.
  EXPECT_THAT(lines[0], HasSubstr(R"("frame":6,"time":0.100000,"kind":"slice.request","object":"bottle","sliceId":1,"triangles":128})"));
  EXPECT_THAT(lines[1], HasSubstr(R"("frame":6,"time":0.100000,"kind":"slice.request","object":"crate","sliceId":2,"triangles":12})"));
  EXPECT_THAT(lines[2], HasSubstr(R"("frame":7,"time":0.116667,"kind":"slice.result","object":"bottle","sliced":true,)"
                                  R"("negative":"bottle_Negative","positive":"bottle_Positive")"));
  EXPECT_THAT(lines[3], HasSubstr(R"("kind":"slice.result","object":"crate","sliced":false)"));
  // Ids count on across objects, yet must start from 1 again in the repeated run below.
  EXPECT_THAT(lines[4], HasSubstr(R"("frame":12,"time":0.200000,"kind":"slice.request","object":"crate","sliceId":3,)"));
  EXPECT_THAT(lines[5], HasSubstr(R"("kind":"slice.result","object":"crate","sliced":true)"));
  // The same run again writes the same bytes, whatever the workers did and whatever ran before.
  EXPECT_EQ(Run(code), trace);
}

}  // namespace
}  // namespace App
