#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "app/command_line.h"
#include "app/headless_command.h"
#include "support/temp_asset_root.h"
#include "support/virtual_display.h"

namespace {

using ::testing::HasSubstr;
using TestSupport::TempAssetRoot;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  // x from the left, y from the bottom, as the screen counts.
  const unsigned char* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
  }
};

bool Near(const unsigned char* pixel, int r, int g, int b, int tolerance) {
  return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance && std::abs(pixel[2] - b) <= tolerance;
}

std::vector<std::string> TraceLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The first and last lines say how the run was started and ended, which differs by design.
    if (line.find("\"kind\":\"run.") == std::string::npos) lines.push_back(line);
  }
  return lines;
}

std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The Game scene of a small level: the camera straight in front of a red target at its height,
// and the level's label across the top of a 1080 x 1920 canvas (so 0.5 pixels a unit at 540 x 960).
class PlayScreenshot : public ::testing::Test {
protected:
  void SetUp() override {
    root.Write("project.json", R"({"scenes": ["Game"]})");
    root.Write("data/Target.json", R"({"type": "Material", "colors": {"_Color": "#E02020"}})");
    root.Write("scenes/Game.json", R"({"objects": [
      {"id": "camera", "position": [0, 1, -8], "components": [{"type": "Camera"}]},
      {"id": "target", "position": [0, 1, 0], "components": [
        {"type": "MeshFilter", "mesh": {"primitive": "box"}},
        {"type": "MeshRenderer", "materials": ["@Target"]}]},
      {"id": "hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
      {"id": "level", "parent": "#hud", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
         "anchoredPosition": [0, -40], "sizeDelta": [600, 120]},
        {"type": "TextLabel", "text": "Level 1", "fontSize": 96, "alignment": "MiddleCenter", "color": [1, 1, 0, 1]}]}
    ]})");
  }

  // Runs `cardduel --assets ROOT play WORDS` on the virtual display; gives the exit status.
  int Play(const std::string& words, std::string& output, const std::string& environment = "") {
    const char* program = std::getenv("CARDDUEL_BIN");
    if (program == nullptr) {
      ADD_FAILURE() << "CARDDUEL_BIN is not set; run the tests through ctest";
      return -1;
    }
    // The display libraries and GL drivers keep blocks for the life of the process and unload
    // the code that made them; the leak check of the game itself is the headless tests' job.
    const std::string command = environment + " DISPLAY=" + display.Display() + " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 '" +
                                program + "' --assets '" + root.Root() + "' play " + words + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char chunk[4096];
    for (std::size_t got; (got = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  Picture Load(const std::string& file) {
    Picture picture;
    int channels = 0;
    unsigned char* data = stbi_load(file.c_str(), &picture.width, &picture.height, &channels, 4);
    if (data == nullptr) {
      ADD_FAILURE() << "no picture in " << file;
      return picture;
    }
    picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
  }

  TestSupport::VirtualDisplay display;
  TempAssetRoot root;
};

TEST_F(PlayScreenshot, DrawsTheBackgroundTheTargetAndTheLabel) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  const std::string file = root.File("shot.png");
  std::string output;
  ASSERT_EQ(Play("--screenshot '" + file + "' --frames 3", output), 0) << output;
  const Picture picture = Load(file);
  ASSERT_EQ(picture.width, 540);
  ASSERT_EQ(picture.height, 960);

  // The background in the lower corners, clear of the target and the label.
  for (const auto& [x, y] : {std::pair{5, 5}, std::pair{534, 5}}) {
    const unsigned char* pixel = picture.At(x, y);
    EXPECT_TRUE(Near(pixel, 135, 184, 219, 6)) << x << "," << y << ": " << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
  }
  // The target straight ahead lands on the middle of the screen: lit red, no green or blue.
  for (const auto& [x, y] : {std::pair{270, 480}, std::pair{260, 470}, std::pair{280, 490}}) {
    const unsigned char* pixel = picture.At(x, y);
    EXPECT_GT(pixel[0], 100) << x << "," << y;
    EXPECT_LT(pixel[1], 60) << x << "," << y;
    EXPECT_LT(pixel[2], 60) << x << "," << y;
  }
  // Yellow text inside the label's rectangle (x 120..420, y 820..940 in pixels), none outside it
  // in the band the label sits in.
  int inside = 0;
  int outside = 0;
  for (int y = 800; y < 960; ++y) {
    for (int x = 0; x < 540; ++x) {
      const unsigned char* pixel = picture.At(x, y);
      const bool yellow = pixel[0] > 200 && pixel[1] > 200 && pixel[2] < 120;
      const bool inRect = x >= 120 && x <= 420 && y >= 820 && y <= 940;
      (inRect ? inside : outside) += yellow ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 300);
  EXPECT_EQ(outside, 0);
}

TEST_F(PlayScreenshot, AnImageThatCannotBeReadIsMagentaWithOneDiagnostic) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  root.Write("scenes/Game.json", R"({"objects": [
    {"id": "hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
    {"id": "badge", "parent": "#hud", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 200]},
      {"type": "Image", "texture": "missing.png"}]}
  ]})");
  const std::string file = root.File("shot.png");
  std::string output;
  // Three frames, and in a window of another size, which the screen and so the canvas follow.
  ASSERT_EQ(Play("--window 300x500 --screenshot '" + file + "' --frames 3", output), 0) << output;
  const std::size_t first = output.find("\"missing.png\" cannot be read");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_EQ(output.find("\"missing.png\" cannot be read", first + 1), std::string::npos) << "said once, not each frame";
  const Picture picture = Load(file);
  ASSERT_EQ(picture.width, 300);
  ASSERT_EQ(picture.height, 500);
  EXPECT_TRUE(Near(picture.At(150, 250), 255, 0, 255, 2));
  EXPECT_FALSE(Near(picture.At(150, 300), 255, 0, 255, 2));  // 200 units at 300/1080 px a unit: 56 px wide
}

// The game in the window runs until the window is closed (SDL turns the termination signal into
// the same quit as the close button) and then ends at once with success.
TEST_F(PlayScreenshot, PlaysInTheWindowUntilClosed) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  const char* program = std::getenv("CARDDUEL_BIN");
  ASSERT_NE(program, nullptr);
  const std::string assets = root.Root();
  const std::string save = root.File("save.db");
  const std::string trace = root.File("window.jsonl");
  const pid_t child = fork();
  if (child == 0) {
    setenv("DISPLAY", display.Display().c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    execl(program, program, "--assets", assets.c_str(), "--save", save.c_str(), "--trace", trace.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  usleep(1500 * 1000);  // time to open the window and play some frames
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the game ended before it was closed";
  kill(child, SIGTERM);
  pid_t ended = 0;
  for (int waited = 0; waited < 100 && ended == 0; ++waited) {
    usleep(50 * 1000);
    ended = waitpid(child, &status, WNOHANG);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the game did not quit within 5 seconds of being closed";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // It played frames paced to real time, then took the scene down and ended the trace.
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> all;
    std::istringstream in(ReadAll(trace));
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }();
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), HasSubstr(R"("kind":"run.end","errors":0)"));
  const int frames = std::atoi(lines.back().c_str() + std::string(R"({"frame":)").size());
  EXPECT_GT(frames, 10);
  EXPECT_LT(frames, 150);  // 1.5 s of real time allows about 90, not a free-running loop
}

// Mesa told to offer no more than OpenGL 3.0 stands for a machine whose driver is too old.
TEST_F(PlayScreenshot, WithoutOpenGL33ItSaysSoInOneLineAndFails) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  std::string output;
  EXPECT_EQ(Play("--screenshot '" + root.File("shot.png") + "' --frames 1", output, "MESA_GL_VERSION_OVERRIDE=3.0"), 1);
  EXPECT_THAT(output, ::testing::StartsWith("cardduel: no OpenGL 3.3 core context"));
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_FALSE(std::filesystem::exists(root.File("shot.png")));
}

TEST_F(PlayScreenshot, RefusesFramesWithoutAPictureAndAPictureWithoutFrames) {
  std::string output;
  EXPECT_EQ(Play("--frames 3", output), 2);
  EXPECT_THAT(output, HasSubstr("--frames is for --screenshot"));
  output.clear();
  EXPECT_EQ(Play("--screenshot x.png", output), 2);
  EXPECT_THAT(output, HasSubstr("--screenshot needs --frames N"));
}

// A game played in the window (here by a script, as fingers on the window would) is recorded as
// a headless script; the headless runner replays it with the same trace.
TEST_F(PlayScreenshot, ARecordedGameReplaysHeadlessWithTheSameTrace) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  TempAssetRoot::WriteFile(root.File("played.json"), R"([
    {"at": 0.1, "fingerDown": [100, 100]},
    {"at": 0.2, "fingerMove": [150, 220]},
    {"at": 0.25, "fingerDown": [400, 300], "finger": 1},
    {"at": 0.3, "fingerUp": [150, 220]},
    {"at": 0.4, "fingerUp": [400, 300], "finger": 1},
    {"at": 0.5, "tap": [270, 480]}
  ])");
  const std::string recording = root.File("recorded.json");
  const std::string windowTrace = root.File("window.jsonl");
  std::string output;
  ASSERT_EQ(Play("--screenshot '" + root.File("shot.png") + "' --frames 45 --seed 7 --script '" + root.File("played.json") +
                     "' --record '" + recording + "' --trace '" + windowTrace + "'",
                 output),
            0)
      << output;
  EXPECT_THAT(output, HasSubstr("recorded 7 finger events in 45 frames; replay with: cardduel headless --script"));

  App::CommandLine line;
  line.command = "headless";
  line.assetRoot = root.Root();
  line.words = {"--script", recording, "--seed", "7", "--frames", "45", "--screen", "540x960"};
  std::ostringstream out, err;
  ASSERT_EQ(App::RunHeadlessCommand(line, out, err), 0) << err.str();

  const std::vector<std::string> windowed = TraceLines(ReadAll(windowTrace));
  const std::vector<std::string> replayed = TraceLines(out.str());
  EXPECT_EQ(windowed, replayed);
  // The fingers are in it, at the frames the script put them in.
  EXPECT_THAT(ReadAll(windowTrace), HasSubstr(R"("frame":6,"time":0.100000,"kind":"input","event":"fingerDown","finger":0,"position":[100,100])"));
  EXPECT_THAT(ReadAll(windowTrace), HasSubstr(R"("kind":"input","event":"fingerMove","finger":0,"position":[150,220])"));
}

}  // namespace
