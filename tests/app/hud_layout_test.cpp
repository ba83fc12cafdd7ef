// The committed "Game" scene laid out headless at the window sizes a player is likely to use, from
// a narrow phone to a wide desktop window: the HUD's level label and coin counter, the start
// screen's switches and caption, and the win and lose panels keep apart, inside the safe
// rectangle, and hold their texts (a four-digit balance, a three-digit level); and the win panel
// shows the coins the win paid.
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/headless_command.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "support/temp_folder.h"

namespace App {
namespace {

struct Element {
  Engine::Rect rect;        // screen pixels
  Engine::Vector2 text{0};  // the size of its text block in pixels; zero without a label
  std::string shown;        // its label's text
};

// Writes down, every frame, where the named objects of the Game scene are on the screen.
class LayoutProbe final : public Engine::Component {
public:
  std::vector<std::string> names;
  std::map<std::string, Element>* seen = nullptr;

  void LateUpdate() override {
    const Engine::Scene* game = GetSceneObject().GetScene();
    for (const std::string& name : names) {
      const Engine::SceneObject* object = game->FindObject(name);
      const auto* rect = object ? object->GetComponent<Engine::RectTransform>() : nullptr;
      if (!rect || !object->ActiveInHierarchy()) continue;
      Element element;
      element.rect = rect->ScreenRect();
      if (const auto* label = object->GetComponent<Engine::TextLabel>()) {
        element.text = label->TextSize() * rect->GetCanvas()->ScaleFactor();
        element.shown = label->text;
      }
      (*seen)[name] = element;
    }
  }
};

struct Window {
  int width, height;
  Engine::Rect safe;  // the safe rectangle the window reports
};

void PrintTo(const Window& window, std::ostream* out) { *out << window.width << " x " << window.height; }

// The sizes the interface is made for; the narrow one with a notch at the top.
const Window kWindows[] = {
    {540, 960, {0, 0, 540, 960}},
    {360, 900, {0, 0, 360, 860}},
    {800, 600, {0, 0, 800, 600}},
    {1280, 720, {0, 0, 1280, 720}},
};

class GameInterface : public ::testing::Test {
protected:
  // Runs the Game scene at the window's size for half a second with the script's steps, and
  // returns where the named elements were in the last frame.
  std::map<std::string, Element> LayOut(const Window& window, const std::string& script,
                                        const std::vector<std::string>& names) {
    TestSupport::TempFolder::WriteFile(scratch.File("script.json"), script);
    const Engine::Rect& s = window.safe;
    std::ostringstream screen, safe;
    screen << window.width << "x" << window.height;
    safe << s.x << "," << s.y << "," << s.width << "," << s.height;
    CommandLine line;
    line.command = "headless";
    line.assetRoot = (std::filesystem::path(CARDDUEL_SOURCE_DIR) / "assets").string();
    // Long enough for the win panel, which comes 0.6 s after a win.
    line.words = {"--script", scratch.File("script.json"), "--seconds", "1", "--seed", "5",
                  "--screen", screen.str(), "--safe-area", safe.str()};
    std::map<std::string, Element> seen;
    std::ostringstream out, err;
    const int code = RunHeadlessCommand(line, out, err, [&](Engine::Runtime& runtime) {
      Engine::Scene* game = runtime.Scenes().GetSceneByName("Game");
      auto& probe = game->CreateObject("LayoutProbe").AddComponent<LayoutProbe>();
      probe.names = names;
      probe.seen = &seen;
    });
    EXPECT_EQ(code, 0) << err.str();
    for (const std::string& name : names) EXPECT_EQ(seen.count(name), 1u) << name << " is not on the screen";
    return seen;
  }

  // Apart: at least 4 pixels of space between any two, so neither overlaps nor touches the other.
  static void ExpectApart(const std::map<std::string, Element>& seen) {
    for (auto a = seen.begin(); a != seen.end(); ++a) {
      for (auto b = std::next(a); b != seen.end(); ++b) {
        const Engine::Rect& p = a->second.rect;
        const Engine::Rect& q = b->second.rect;
        const bool apart = p.x + p.width + 4 <= q.x || q.x + q.width + 4 <= p.x || p.y + p.height + 4 <= q.y ||
                           q.y + q.height + 4 <= p.y;
        EXPECT_TRUE(apart) << a->first << " and " << b->first << " overlap or touch";
      }
    }
  }

  static void ExpectInside(const std::map<std::string, Element>& seen, const Engine::Rect& area) {
    for (const auto& [name, element] : seen) {
      const Engine::Rect& r = element.rect;
      EXPECT_TRUE(r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width + 0.01f &&
                  r.y + r.height <= area.y + area.height + 0.01f)
          << name << " reaches out of the safe rectangle";
    }
  }

  static void ExpectTextFits(const std::map<std::string, Element>& seen, const std::vector<std::string>& labels) {
    for (const std::string& name : labels) {
      const Element& element = seen.at(name);
      EXPECT_GT(element.text.x, 0.0f) << name << " shows no text";
      EXPECT_LE(element.text.x, element.rect.width + 0.5f) << name << "'s text is wider than its place";
      EXPECT_LE(element.text.y, element.rect.height + 0.5f) << name << "'s text is taller than its place";
    }
  }

  TestSupport::TempFolder scratch;
};

class HudLayout : public GameInterface, public ::testing::WithParamInterface<Window> {
protected:
  std::map<std::string, Element> LayOut(const std::string& script, const std::vector<std::string>& names) {
    return GameInterface::LayOut(GetParam(), script, names);
  }
};

// The win panel shows what the win paid: 10 coins times the wallet's multiplier, truncated.
TEST_F(GameInterface, TheWinPanelShowsTheCoinsTheWinPaid) {
  const struct {
    const char* multiplier;
    const char* shown;
  } cases[] = {{"1", "10"}, {"2.55", "25"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.multiplier);
    const std::map<std::string, Element> seen =
        LayOut(kWindows[0],
               std::string(R"([{"at": 0, "call": "@Currency.Multiplier", "args": [)") + c.multiplier + R"(]},
                   {"at": 0.1, "call": "@GameManager.StartGame"}, {"at": 0.2, "call": "@GameManager.WinGame"}])",
               {"WinAmount", "CoinText"});
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(seen.at("WinAmount").shown, c.shown);
    EXPECT_EQ(seen.at("CoinText").shown, c.shown);
  }
}

TEST_P(HudLayout, TheHudAndTheStartScreenKeepApartInsideTheSafeArea) {
  const std::vector<std::string> elements = {"LevelLabel", "CoinCounter", "SoundSwitch", "VibrateSwitch",
                                             "StartCaption"};
  const std::vector<std::string> labels = {"CoinText", "LevelLabel", "SoundCaption", "VibrateCaption",
                                           "StartCaption"};
  std::vector<std::string> names = elements;
  names.insert(names.end(), labels.begin(), labels.end());
  const std::map<std::string, Element> seen = LayOut(
      R"([{"at": 0, "call": "@Currency.SetCurrency", "args": [9999]},
          {"at": 0, "call": "#levelLabel/TextLabel.SetText", "args": ["Level 100"]}])",
      names);
  ASSERT_FALSE(HasFailure());
  std::map<std::string, Element> apart;
  for (const std::string& name : elements) apart[name] = seen.at(name);
  ExpectApart(apart);
  apart.erase("StartCaption");  // over the middle of the whole screen
  ExpectInside(apart, GetParam().safe);
  ExpectTextFits(seen, labels);
}

TEST_P(HudLayout, TheWinAndLosePanelsAreCentredWithCaptionedButtons) {
  const Window& window = GetParam();
  const struct {
    const char* panel;
    std::vector<std::string> parts;
    std::vector<std::string> labels;
  } panels[] = {
      {"#winPanel", {"WinCaption", "WinCoins", "NextButton"}, {"WinCaption", "WinAmount", "NextCaption"}},
      {"#losePanel", {"LoseCaption", "RetryButton"}, {"LoseCaption", "RetryCaption"}},
  };
  for (const auto& p : panels) {
    SCOPED_TRACE(p.panel);
    const std::string show = std::string(R"([{"at": 0, "call": ")") + p.panel + R"(.SetActive", "args": [true]},
        {"at": 0, "call": "#winAmount/Text.SetText", "args": [100]}])";
    std::vector<std::string> names = p.parts;
    names.insert(names.end(), p.labels.begin(), p.labels.end());
    names.insert(names.end(), {"LevelLabel", "CoinCounter"});
    const std::map<std::string, Element> seen = LayOut(show, names);
    ASSERT_FALSE(HasFailure());
    std::map<std::string, Element> apart;
    for (const std::string& name : p.parts) {
      apart[name] = seen.at(name);
      EXPECT_NEAR(seen.at(name).rect.Center().x, window.width / 2.0f, 0.5f) << name << " is not centred";
    }
    apart["LevelLabel"] = seen.at("LevelLabel");
    apart["CoinCounter"] = seen.at("CoinCounter");
    ExpectApart(apart);
    ExpectInside(apart, window.safe);
    ExpectTextFits(seen, p.labels);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, HudLayout, ::testing::ValuesIn(kWindows), [](const ::testing::TestParamInfo<Window>& window) {
  return std::to_string(window.param.width) + "x" + std::to_string(window.param.height);
});

}  // namespace
}  // namespace App
