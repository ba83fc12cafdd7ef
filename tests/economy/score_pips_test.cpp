/*
 * Drives a score row through its event channel and checks what a player would see: which pips are
 * filled and when the callout shows. MakeRow wires three pips, a text and a backing to the row,
 * Raise on the channel stands for a hit, and Shown and the alpha values read the result. The
 * fixture keeps pointers to the images and the text, so a test looks at the same objects the row
 * recolours.
 */
#include "economy/score_pips.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "support/runtime_fixture.h"

using AppAssets::Scripts::ScorePips;

namespace {

const Engine::Color kFilled{0.2f, 0.5f, 1.0f, 1.0f};
const Engine::Color kEmpty{1.0f, 1.0f, 1.0f, 0.25f};

// A row of three pips on the side's score channel, with its callout.
class ScoreRow : public TestSupport::RuntimeTest {
protected:
  ScorePips& MakeRow() {
    Engine::SceneObject& object = scene.CreateObject("Row");
    // Inactive until the fields below are set, so the row first becomes active fully wired.
    object.SetActive(false);
    for (int i = 0; i < 3; ++i) {
      pips.push_back(&scene.CreateObject("Pip" + std::to_string(i)).AddComponent<Engine::Image>());
    }
    Engine::SceneObject& callout = scene.CreateObject("Callout");
    text = &callout.AddComponent<Engine::TextLabel>();
    text->color = Engine::Color{1.0f, 0.8f, 0.2f, 1.0f};
    backing = &callout.AddComponent<Engine::Image>();
    backing->color = Engine::Color{0.5f, 0.1f, 0.1f, 0.7f};
    auto& row = object.AddComponent<ScorePips>();
    row.onScored = &scored;
    for (Engine::Image* pip : pips) row.pips.emplace_back(pip);
    row.filledColor = kFilled;
    row.emptyColor = kEmpty;
    row.calloutText = text;
    row.calloutBacking = backing;
    row.calloutSeconds = 1.0f;
    object.SetActive(true);
    return row;
  }

  // "x" for a filled pip, "." for an empty one.
  std::string Shown() const {
    std::string shown;
    for (const Engine::Image* pip : pips) {
      const Engine::Color c = pip->color;
      // All four channels must match exactly; any other colour reads as empty, not just kEmpty.
      shown += c.r == kFilled.r && c.g == kFilled.g && c.b == kFilled.b && c.a == kFilled.a ? 'x' : '.';
    }
    return shown;
  }

  Corvane::IntGameEvent scored{"OnScored"};
  std::vector<Engine::Image*> pips;
  Engine::TextLabel* text = nullptr;
  Engine::Image* backing = nullptr;
};

TEST_F(ScoreRow, PipsFillWithTheScoreAndTheCalloutShowsForItsTimeAfterEachHit) {
  ScorePips& row = MakeRow();
  EXPECT_EQ(Shown(), "...");
  const struct {
    int score;
    // A score of 5 exceeds the three pips: all fill, while Score() still reports 5.
    const char* shown;
  } steps[] = {{1, "x.."}, {2, "xx."}, {3, "xxx"}, {5, "xxx"}, {0, "..."}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.score);
    scored.Raise(step.score);
    EXPECT_EQ(Shown(), step.shown);
    EXPECT_EQ(row.Score(), step.score);
  }

  // The callout shows in its own colours and is otherwise clear; a later hit's keeps its full second.
  const auto shown = [&] { return text->color.a == 1.0f && backing->color.a == 0.7f && row.IsCalloutShown(); };
  const auto clear = [&] { return text->color.a == 0.0f && backing->color.a == 0.0f && !row.IsCalloutShown(); };
  Frames(65);
  EXPECT_TRUE(clear());
  scored.Raise(1);
  EXPECT_TRUE(shown());
  EXPECT_EQ(backing->color.r, 0.5f);
  Frames(30);
  scored.Raise(2);
  // This is 70 frames after the first hit but 40 after the second. Since 65 frames clear a
  // callout, one timed from the first hit would be gone.
  Frames(40);
  EXPECT_TRUE(shown()) << "the second hit's callout keeps its full second";
  Frames(25);
  EXPECT_TRUE(clear());
}

}  // namespace
