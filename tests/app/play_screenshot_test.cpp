#include <SDL.h>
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

#include "app/command_line.h"
#include "app/headless_command.h"
#include "app/play_command.h"
#include "platform/core/time.h"
#include "platform/desktop/window.h"
#include "platform/render/renderer.h"
#include "presentation/pause_panel.h"
#include "support/picture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"
#include "support/window_leaks.h"

namespace {

using ::testing::HasSubstr;
using TestSupport::Picture;
using TestSupport::TempFolder;

bool Near(const unsigned char* pixel, int r, int g, int b, int tolerance) {
  return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance && std::abs(pixel[2] - b) <= tolerance;
}

// The bounding boxes of the separate patches of pixels that pass `wanted` (touching along an
// edge), each of at least `minimum` pixels, in screen pixels from the bottom-left.
struct Patch {
  int pixels = 0;
  int left = 0, right = 0, bottom = 0, top = 0;
};

template <class Wanted>
std::vector<Patch> Patches(const Picture& picture, Wanted wanted, int minimum) {
  std::vector<Patch> patches;
  std::vector<char> seen(static_cast<std::size_t>(picture.width) * picture.height, 0);
  const auto index = [&](int x, int y) { return static_cast<std::size_t>(y) * picture.width + x; };
  std::vector<std::pair<int, int>> stack;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (seen[index(x, y)] || !wanted(picture.At(x, y))) continue;
      Patch patch{0, x, x, y, y};
      seen[index(x, y)] = 1;
      stack.push_back({x, y});
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++patch.pixels;
        patch.left = std::min(patch.left, px), patch.right = std::max(patch.right, px);
        patch.bottom = std::min(patch.bottom, py), patch.top = std::max(patch.top, py);
        for (const auto& [nx, ny] : {std::pair{px + 1, py}, std::pair{px - 1, py}, std::pair{px, py + 1}, std::pair{px, py - 1}}) {
          if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height || seen[index(nx, ny)]) continue;
          if (!wanted(picture.At(nx, ny))) continue;
          seen[index(nx, ny)] = 1;
          stack.push_back({nx, ny});
        }
      }
      if (patch.pixels >= minimum) patches.push_back(patch);
    }
  }
  return patches;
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
  int Play(const std::string& words, std::string& output, const std::string& environment = "",
           const std::string& assets = "") {
    // The display libraries and GL drivers keep blocks for the life of the process and unload
    // the code that made them; the leak check of the game itself is the headless tests' job.
    const TestSupport::ProgramRun run = TestSupport::RunProgram(
        "--assets '" + (assets.empty() ? root.Root().string() : assets) + "' play " + words,
        TestSupport::Errors::InOutput,
        environment + " DISPLAY=" + display.Display() + " ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    output += run.out;
    return run.code;
  }

  Picture Load(const std::string& file) {
    Picture picture = TestSupport::LoadPicture(file);
    if (picture.rgba.empty()) ADD_FAILURE() << "no picture in " << file;
    return picture;
  }

  TestSupport::VirtualDisplay display;
  TempFolder root;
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

// Level 1 of the repository's game: the start tap and a swipe whose card goes through the first
// bottle (cut in frame 78 with seed 5). Just before the cut the bottle is one patch of its glass
// colour; two frames after it, its two pieces are patches apart, with other colours between.
TEST_F(PlayScreenshot, ACutShowsTheTargetsPiecesApart) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  TempFolder::WriteFile(root.File("swipe.json"), R"([
    {"at": 0.3, "tap": [270, 480]},
    {"at": 0.6, "fingerDown": [270, 100]}, {"at": 0.7, "fingerUp": [270, 335]}
  ])");
  const std::string assets = std::string(CARDDUEL_SOURCE_DIR) + "/assets";
  // The glass (#3C9A5A, lit): much more green than red, more blue than red, less blue than green;
  // the ground's greens have less blue than red, the splash's blue more blue than green.
  const auto glass = [](const unsigned char* p) { return p[1] - p[0] > 50 && p[2] - p[0] > 10 && p[1] - p[2] > 30; };
  const struct {
    int frames;
    std::size_t pieces;
  } shots[] = {{72, 1}, {80, 2}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.frames);
    const std::string file = root.File("cut" + std::to_string(shot.frames) + ".png");
    std::string output;
    ASSERT_EQ(Play("--screenshot '" + file + "' --frames " + std::to_string(shot.frames) + " --seed 5 --script '" +
                       root.File("swipe.json") + "'",
                   output, "", assets),
              0)
        << output;
    const std::vector<Patch> pieces = Patches(Load(file), glass, 500);
    ASSERT_EQ(pieces.size(), shot.pieces);
    if (pieces.size() == 2) {
      const Patch& a = pieces[0].left < pieces[1].left ? pieces[0] : pieces[1];
      const Patch& b = pieces[0].left < pieces[1].left ? pieces[1] : pieces[0];
      EXPECT_GT(b.left - a.right, 20) << "the pieces' patches are side by side with a gap between";
    }
  }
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
  const TestSupport::Closed closed = TestSupport::CloseProgram(child);
  if (!closed.ended) FAIL() << "the game did not quit within 5 seconds of being closed";
  ASSERT_NE(closed.code, -1) << "a signal ended the game";
  EXPECT_EQ(closed.code, 0);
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

// The game in the window, in-process. Paused (Esc and losing focus set the window's flag, see the
// window's tests), the game's time stands still and the picture is dimmed with "Paused" across
// the middle; resumed, the game goes on from where it was without rushing to catch up.
TEST_F(PlayScreenshot, PausedTheGameStandsStillAndSaysSo) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  setenv("DISPLAY", display.Display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  App::CommandLine line;
  line.command = "play";
  line.assetRoot = root.Root();
  line.savePath = root.File("save.db");
  constexpr int kPause = 20, kResume = 40, kEnd = 60;
  int pictures = 0;
  std::int64_t framesAtPause = -1, framesAtResume = -1;
  double timeAtPause = -1.0;
  std::vector<std::int64_t> framesAfterResume;
  int whiteInMiddle = -1;
  std::ostringstream out, err;
  const TestSupport::WindowLeaksIgnored leaks;
  const int status = App::RunPlayCommand(line, out, err, [&](const App::PlayPicture& picture) {
    ++pictures;
    if (pictures == kPause) picture.window.SetPaused(true);
    if (pictures == kPause + 1) {
      framesAtPause = picture.framesRun;
      timeAtPause = Engine::Time::GameTime();
    }
    if (pictures > kPause && pictures <= kResume) {
      EXPECT_TRUE(picture.paused) << pictures;
      EXPECT_EQ(picture.framesRun, framesAtPause) << pictures;
      EXPECT_EQ(Engine::Time::GameTime(), timeAtPause) << pictures;
    }
    if (pictures == kPause + 10) {
      const Engine::WindowMetrics& metrics = picture.window.Metrics();
      std::vector<std::uint8_t> rgba;
      picture.renderer.ReadPixels(metrics.drawableWidth, metrics.drawableHeight, rgba);
      whiteInMiddle = 0;
      for (int y = metrics.drawableHeight * 2 / 5; y < metrics.drawableHeight * 3 / 5; ++y) {
        for (int x = 0; x < metrics.drawableWidth; ++x) {
          const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * metrics.drawableWidth + x) * 4];
          whiteInMiddle += p[0] > 200 && p[1] > 200 && p[2] > 200 ? 1 : 0;
        }
      }
    }
    if (pictures == kResume) {
      picture.window.SetPaused(false);
      framesAtResume = picture.framesRun;
    }
    if (pictures > kResume) framesAfterResume.push_back(picture.framesRun);
    return pictures < kEnd;
  });
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_GT(framesAtPause, 0) << "the game ran before the pause";
  EXPECT_GT(whiteInMiddle, 300) << "\"Paused\" in white across the middle";
  ASSERT_FALSE(framesAfterResume.empty());
  EXPECT_LE(framesAfterResume.front() - framesAtResume, 1) << "no rush to make up for the pause";
  EXPECT_GT(framesAfterResume.back(), framesAtResume + 5) << "the game goes on";
}

// In play the game's pause panel takes Esc, as it does focus loss: the game's clock stands still
// while frames go on (so the panel's buttons work) and the window does not pause itself; Esc
// again resumes the game.
TEST_F(PlayScreenshot, EscInPlayOpensTheGamesPausePanel) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  setenv("DISPLAY", display.Display().c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempFolder::WriteFile(root.File("start.json"), R"([{"at": 0.3, "tap": [270, 480]}])");
  App::CommandLine line;
  line.command = "play";
  line.assetRoot = CARDDUEL_SOURCE_DIR "/assets";
  line.savePath = root.File("save.db");
  line.words = {"--script", root.File("start.json")};
  const auto pressEsc = [] {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&event);
  };
  constexpr int kOpen = 60, kLook = 70, kResume = 90, kEnd = 110;
  int pictures = 0;
  std::int64_t framesAtOpen = -1, framesLooked = -1;
  double timeAtLook = -1.0;
  bool openAtLook = false, windowPausedAtLook = true, openAtEnd = true;
  double timeAtEnd = -1.0;
  std::ostringstream out, err;
  const TestSupport::WindowLeaksIgnored leaks;
  const int status = App::RunPlayCommand(line, out, err, [&](const App::PlayPicture& picture) {
    ++pictures;
    if (pictures == kOpen) {
      framesAtOpen = picture.framesRun;
      pressEsc();
    }
    if (pictures == kLook) {
      openAtLook = PausePanel::IsPaused();
      windowPausedAtLook = picture.paused;
      framesLooked = picture.framesRun;
      timeAtLook = Engine::Time::GameTime();
    }
    if (pictures == kLook + 10) {
      EXPECT_EQ(Engine::Time::GameTime(), timeAtLook) << "the game's clock stands still";
    }
    if (pictures == kResume) pressEsc();
    if (pictures == kEnd) {
      openAtEnd = PausePanel::IsPaused();
      timeAtEnd = Engine::Time::GameTime();
    }
    return pictures < kEnd;
  });
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_TRUE(openAtLook) << "Esc opened the pause panel";
  EXPECT_FALSE(windowPausedAtLook) << "the window leaves the pause to the game";
  EXPECT_GT(framesLooked, framesAtOpen) << "frames go on under the panel";
  EXPECT_FALSE(openAtEnd) << "Esc again resumed";
  EXPECT_GT(timeAtEnd, timeAtLook) << "the game's time goes on after it";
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
  TempFolder::WriteFile(root.File("played.json"), R"([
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
