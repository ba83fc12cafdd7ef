// The win script of level 1 looked at as a player sees it, frame by frame, in a phone-sized window
// and a landscape one. The game runs on a copy of the committed assets whose materials mark what
// is measured with colours nothing else has: the player's head magenta, the cards cyan and the
// targets' parts (and so their cut pieces) pure blue. Each sampled frame is checked for how much
// of the picture those cover and where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/picture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/virtual_display.h"

namespace {

using TestSupport::Picture;
using TestSupport::TempFolder;

// The marking colours, lit or in shade: the hue survives the lighting.
bool Head(const unsigned char* p) { return p[0] > 90 && p[2] > 90 && p[1] < 40; }
bool Card(const unsigned char* p) { return p[1] > 90 && p[2] > 90 && p[0] < 40; }
bool Part(const unsigned char* p) { return p[2] > 90 && p[0] < 30 && p[1] < 30; }

struct Coverage {
  double share = 0.0;         // of the whole picture
  double centreShare = 0.0;   // of its middle third, both ways
  int width = 0;              // of the bounding box of every marked pixel
};

template <class Marked>
Coverage Measure(const Picture& picture, Marked marked) {
  Coverage coverage;
  long all = 0, centre = 0;
  int left = picture.width, right = -1;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (!marked(picture.At(x, y))) continue;
      ++all;
      left = std::min(left, x);
      right = std::max(right, x);
      if (x >= picture.width / 3 && x < 2 * picture.width / 3 && y >= picture.height / 3 && y < 2 * picture.height / 3)
        ++centre;
    }
  }
  const double pixels = static_cast<double>(picture.width) * picture.height;
  coverage.share = all / pixels;
  coverage.centreShare = centre / (pixels / 9.0);
  coverage.width = right >= left ? right - left + 1 : 0;
  return coverage;
}

class GameFeelPictures : public ::testing::Test {
protected:
  void SetUp() override {
    const std::filesystem::path committed = std::filesystem::path(CARDDUEL_SOURCE_DIR) / "assets";
    std::filesystem::copy(committed, root.Root(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const auto flat = [this](const char* name, const char* colour) {
      root.Write(std::string("data/") + name + ".json",
                 std::string(R"({"type": "Material", "colors": {"_Color": ")") + colour + "\"}}");
    };
    for (const char* card : {"CardRed", "CardBlue", "CardGold"}) flat(card, "#00FFFF");
    for (const char* part : {"Crate", "BottleGlass"}) flat(part, "#0000FF");
    flat("MarkedHead", "#FF00FF");
    // Only the player's head: the opponent's shares the skin material.
    std::string game = TempFolder::ReadFile((committed / "scenes/Game.json").string());
    const std::size_t head = game.find(R"({"id": "playerHead")");
    ASSERT_NE(head, std::string::npos);
    const std::size_t skin = game.find(R"("@Skin")", head);
    ASSERT_NE(skin, std::string::npos);
    game.replace(skin, 7, R"("@MarkedHead")");
    root.Write("scenes/Game.json", game);
  }

  // The picture of frame `frames` of the script in a window of this size.
  Picture Shot(const std::string& window, const std::string& script, int frames) {
    const std::string file = root.File("shot.png");
    std::filesystem::remove(file);
    // The status is not looked at: the script's later steps never run in a shorter run, which
    // makes it 1. The picture is what is wanted.
    const TestSupport::ProgramRun run = TestSupport::RunProgram(
        "--assets '" + root.Root().string() + "' play --window " + window + " --screenshot '" + file + "' --frames " +
            std::to_string(frames) + " --seed 5 --script '" + script + "'",
        TestSupport::Errors::InOutput, "DISPLAY=" + display.Display() + " ASAN_OPTIONS=detect_leaks=0");
    Picture picture = TestSupport::LoadPicture(file);
    EXPECT_FALSE(picture.rgba.empty()) << run.out;
    return picture;
  }

  TempFolder root;
  TestSupport::VirtualDisplay display;
};

struct Window {
  const char* size;
  int width, height;
};

// Level 1 won in three aimed swipes (the third the success shot, frames 288 to 387) for a
// window of this size: the positions scale with its height, as the aim assist does.
std::string WinScript(const Window& window) {
  const double s = window.height / 1920.0;
  const auto at = [&](double x, double y) {
    return "[" + std::to_string(static_cast<int>(window.width / 2 + x * s)) + ", " +
           std::to_string(static_cast<int>(y * s)) + "]";
  };
  return "[{\"at\": 0.3, \"tap\": " + at(0, 960) + "}," +
         "{\"at\": 0.6, \"fingerDown\": " + at(0, 200) + "}, {\"at\": 0.7, \"fingerUp\": " + at(0, 670) + "}," +
         "{\"at\": 2.5, \"fingerDown\": " + at(0, 200) + "}, {\"at\": 2.6, \"fingerUp\": " + at(0, 1000) + "}," +
         "{\"at\": 4.5, \"fingerDown\": " + at(0, 200) + "}, {\"at\": 4.6, \"fingerUp\": " + at(0, 935) + "}]";
}

// No frame has the player's head, a card in the hand or a target's piece in front of the lens:
// the head keeps under 2 % of the picture and 5 % of its middle; the card in the hand (frames
// outside the success shot) under 2 %; parts and pieces under 10 % and never over a quarter of
// the middle. In the success shot the deciding card is at least 60 pixels across.
TEST_F(GameFeelPictures, TheCameraKeepsTheViewClearAndFramesTheDecidingCard) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  for (const Window& window : {Window{"540x960", 540, 960}, Window{"1280x720", 1280, 720}}) {
    SCOPED_TRACE(window.size);
    const std::string script = root.File(std::string("win-") + window.size + ".json");
    TempFolder::WriteFile(script, WinScript(window));
    for (const int frame : {30, 60, 90, 120, 160, 200, 240, 280, 290, 310, 330, 350, 370, 387, 400, 420}) {
      SCOPED_TRACE("frame " + std::to_string(frame));
      const Picture picture = Shot(window.size, script, frame);
      ASSERT_FALSE(picture.rgba.empty());
      const Coverage head = Measure(picture, Head);
      EXPECT_LT(head.share, 0.02);
      EXPECT_LT(head.centreShare, 0.05) << "the middle of the picture stays clear";
      const bool successShot = frame > 288 && frame <= 420;
      const Coverage cards = Measure(picture, Card);
      if (!successShot) {
        EXPECT_LT(cards.share, 0.02) << "the card in the hand";
      } else if (frame < 387) {
        EXPECT_GE(cards.width, 60) << "the deciding card in flight";
      }
      const Coverage parts = Measure(picture, Part);
      EXPECT_LT(parts.share, 0.10);
      EXPECT_LT(parts.centreShare, 0.25);
    }
  }
}

// The HUD's pips: none filled before the first hit, the player's three after the win; the
// opponent's stay empty (it never hits with this seed).
TEST_F(GameFeelPictures, ThePipsShowTheScore) {
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  const Window window{"540x960", 540, 960};
  const std::string script = root.File("win.json");
  TempFolder::WriteFile(script, WinScript(window));
  // The pips' centres at 540 x 960 (half the canvas' units): 90, 118 and 146 pixels from the left,
  // the player's row 35 pixels under the top, the opponent's 68; filled blue and red.
  const auto filled = [](const Picture& picture, bool opponent) {
    int count = 0;
    for (const int x : {90, 118, 146}) {
      const unsigned char* p = picture.At(x, picture.height - 1 - (opponent ? 68 : 35));
      if (opponent ? p[0] > 180 && p[1] < 120 && p[2] < 120 : p[2] > 200 && p[0] < 120) ++count;
    }
    return count;
  };
  const struct {
    int frame;
    int player, opponent;
  } shots[] = {{60, 0, 0}, {150, 1, 0}, {300, 2, 0}, {420, 3, 0}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.frame);
    const Picture picture = Shot(window.size, script, shot.frame);
    ASSERT_FALSE(picture.rgba.empty());
    EXPECT_EQ(filled(picture, false), shot.player);
    EXPECT_EQ(filled(picture, true), shot.opponent);
  }
}

}  // namespace
