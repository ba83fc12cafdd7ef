/*
 * Holds the label's measuring and layout against widths and heights worked out separately with
 * stb_truetype from the same font files. A small reader sums a face's advances and kerning; the
 * parameterised cases compare TextLabel::Measure with those sums, and the fixture tests lay a
 * label out through a canvas and compare glyph positions, line counts and colours. The expected
 * sizes are computed when GoogleTest evaluates the parameter list, before the first test body
 * runs.
 */
#include "platform/ui/text_label.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// The font's own metrics, read here straight from the file, to hold the labels' layout against.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using TestSupport::RuntimeTest;

namespace {

// One face of the font, read with stb_truetype alone.
class Reference {
public:
  // An empty buffer stands for a file that could not be read, and the && keeps stbtt_InitFont from
  // being handed it.
  explicit Reference(const std::string& name) {
    std::ifstream file(Font::Directory() / (name + ".ttf"), std::ios::binary);
    _data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    _ok = !_data.empty() && stbtt_InitFont(&_info, _data.data(), 0);
  }
  bool Ok() const { return _ok; }
  // The em square maps to the size, not the span from ascent to descent: with 2048 units per em,
  // size 40 gives 40 / 2048, about 0.0195 per unit.
  float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&_info, size); }
  // Advances plus kerning between neighbours, in em units of `size`.
  float Width(const std::u32string& text, float size) const {
    // Whole font units are summed first and scaled once, so no rounding builds up per glyph.
    // "AVATAR" takes six advances and five kerning steps, as the first character has no left
    // neighbour.
    int units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      int advance = 0;
      int bearing = 0;
      stbtt_GetCodepointHMetrics(&_info, static_cast<int>(text[i]), &advance, &bearing);
      units += advance;
      if (i > 0)
        units += stbtt_GetCodepointKernAdvance(&_info, static_cast<int>(text[i - 1]), static_cast<int>(text[i]));
    }
    return static_cast<float>(units) * Scale(size);
  }
  float LineHeight(float size) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_info, &ascent, &descent, &gap);
    // stb_truetype reports the descent as a negative number below the baseline, so subtracting it
    // adds its depth to the line.
    return static_cast<float>(ascent - descent + gap) * Scale(size);
  }
  float Ascent(float size) const {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&_info, &ascent, &descent, &gap);
    return static_cast<float>(ascent) * Scale(size);
  }

private:
  // stbtt_InitFont keeps a pointer into these bytes instead of copying them, so the vector must
  // stay unchanged for as long as _info is used.
  std::vector<unsigned char> _data;
  stbtt_fontinfo _info{};
  bool _ok = false;
};

const Reference& Regular() {
  static const Reference face("DejaVuSans");
  return face;
}
const Reference& Bold() {
  static const Reference face("DejaVuSans-Bold");
  return face;
}

struct MeasureCase {
  const char* name;
  std::string text;
  float width;  // from the reference faces
  float height;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const MeasureCase& c, std::ostream* os) { *os << c.name; }

class TextMeasureTest : public ::testing::TestWithParam<MeasureCase> {};

TEST_P(TextMeasureTest, MeasuresWithTheFontsOwnMetrics) {
  ASSERT_TRUE(Regular().Ok() && Bold().Ok()) << "DejaVu Sans is missing from " << Font::Directory();
  const MeasureCase& c = GetParam();
  const Vector2 size = TextLabel::Measure(c.text, "DejaVuSans", 40.0f);
  EXPECT_NEAR(size.x, c.width, 1e-3f);
  EXPECT_NEAR(size.y, c.height, 1e-3f);
}

// The last argument turns each case name into the test name's suffix, so the names must be unique
// and free of spaces. Widths add up per run: the sized case is x at 40, W at 80 and y at 40. With
// several lines the widest counts, "Level 3" rather than "Win".
INSTANTIATE_TEST_SUITE_P(
    Texts, TextMeasureTest,
    ::testing::Values(
        MeasureCase{"Plain", "Level 12", Regular().Width(U"Level 12", 40), Regular().LineHeight(40)},
        // A pair the font kerns.
        MeasureCase{"KernedPair", "AVATAR", Regular().Width(U"AVATAR", 40), Regular().LineHeight(40)},
        MeasureCase{"NonAscii", "Münze €5", Regular().Width(U"Münze €5", 40), Regular().LineHeight(40)},
        MeasureCase{"BoldUsesTheBoldFace", "<b>Coins</b>", Bold().Width(U"Coins", 40), Bold().LineHeight(40)},
        MeasureCase{"ColourChangesNoWidth", "<color=#ff8800>Coins</color>", Regular().Width(U"Coins", 40),
                    Regular().LineHeight(40)},
        // Runs of two sizes: no kerning across the change; the line as tall as its tallest run.
        MeasureCase{"SizedRun", "x<size=80>W</size>y",
                    Regular().Width(U"x", 40) + Regular().Width(U"W", 80) + Regular().Width(U"y", 40),
                    Regular().LineHeight(80)},
        MeasureCase{"NestedTags", "<b>a<color=red>b</color></b>c",
                    Bold().Width(U"a", 40) + Bold().Width(U"b", 40) + Regular().Width(U"c", 40), Bold().LineHeight(40)},
        MeasureCase{"UnknownTagsStayAsText", "<i>x</i>", Regular().Width(U"<i>x</i>", 40), Regular().LineHeight(40)},
        MeasureCase{"UnclosedAndStrayTags", "</b>a<b", Regular().Width(U"</b>a<b", 40), Regular().LineHeight(40)},
        MeasureCase{"Lines", "Win\nLevel 3", Regular().Width(U"Level 3", 40), 2 * Regular().LineHeight(40)},
        MeasureCase{"EmptyTextIsOneEmptyLine", "", 0.0f, Regular().LineHeight(40)}),
    [](const ::testing::TestParamInfo<MeasureCase>& param) { return std::string(param.param.name); });

TEST(TextMeasure, PlainTextKeepsItsTags) {
  const Vector2 size = TextLabel::Measure("<b>Coins</b>", "DejaVuSans", 40.0f, false);
  EXPECT_NEAR(size.x, Regular().Width(U"<b>Coins</b>", 40), 1e-3f);
}

class TextLayoutTest : public RuntimeTest {
protected:
  TextLayoutTest() {
    Screen::Reset();
    canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    // The factor of 2 appears in no expected value below, so the tests also fix that glyph
    // positions come in canvas units, not pixels.
    canvas.scaleFactor = 2.0f;
    // Anchors and pivot all sit in the lower left corner, so the rectangle spans x 100 to 500 and
    // y 200 to 300.
    rect.anchorMin = rect.anchorMax = {0, 0};
    rect.pivot = {0, 0};
    rect.anchoredPosition = {100, 200};
    rect.sizeDelta = {400, 100};
    label.fontSize = 40.0f;
  }
  Screen::Scope screen;
  SceneObject& root = scene.CreateObject("Canvas");
  Canvas& canvas = root.AddComponent<Canvas>();
  SceneObject& object = root.CreateChild("Label");
  RectTransform& rect = object.AddComponent<RectTransform>();
  TextLabel& label = object.AddComponent<TextLabel>();
};

struct AlignCase {
  TextAlignment alignment;
  float penX;      // of the first glyph, relative to the rectangle's left edge, per unit of free width
  float baseline;  // 0 top, 0.5 middle, 1 bottom, of the free height
};

TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
  label.text = "Coins";
  const float width = Regular().Width(U"Coins", 40);
  const float height = Regular().LineHeight(40);
  const AlignCase cases[] = {
      {TextAlignment::UpperLeft, 0.0f, 0.0f},    {TextAlignment::UpperCenter, 0.5f, 0.0f},
      {TextAlignment::MiddleCenter, 0.5f, 0.5f}, {TextAlignment::MiddleRight, 1.0f, 0.5f},
      {TextAlignment::LowerLeft, 0.0f, 1.0f},    {TextAlignment::LowerRight, 1.0f, 1.0f},
  };
  for (const AlignCase& c : cases) {
    label.alignment = c.alignment;
    canvas.Layout();
    ASSERT_EQ(label.Glyphs().size(), 5u);
    const TextLabel::Glyph& first = label.Glyphs().front();
    EXPECT_NEAR(first.position.x, 100 + (400 - width) * c.penX, 1e-3f) << static_cast<int>(c.alignment);
    const float top = 300 - (100 - height) * c.baseline;
    EXPECT_NEAR(first.position.y, top - Regular().Ascent(40), 1e-3f) << static_cast<int>(c.alignment);
  }
}

TEST_F(TextLayoutTest, GlyphsFollowTheFontsAdvances) {
  label.text = "AV<color=#00ff00>A</color>";
  canvas.Layout();
  ASSERT_EQ(label.Glyphs().size(), 3u);
  // The kerned pair inside one run; no kerning across the colour change.
  EXPECT_NEAR(label.Glyphs()[1].position.x - label.Glyphs()[0].position.x,
              Regular().Width(U"AV", 40) - Regular().Width(U"V", 40), 1e-3f);
  // Kerning between V and A would pull the last glyph left, so its offset equals the plain width
  // of "AV" only if the run boundary cuts the pair.
  EXPECT_NEAR(label.Glyphs()[2].position.x - 100, Regular().Width(U"AV", 40), 1e-3f);
  EXPECT_EQ(label.Glyphs()[2].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(label.Glyphs()[0].color, label.color);
}

TEST_F(TextLayoutTest, WrappingBreaksBetweenWords) {
  label.wrap = true;
  label.text = "one two three";
  // One unit of slack keeps "one two" from wrapping through rounding, yet leaves no room for
  // "three". The space at the break must not count, or the text would measure wider than the two
  // words.
  rect.sizeDelta.x = Regular().Width(U"one two", 40) + 1.0f;
  canvas.Layout();
  EXPECT_EQ(label.LineCount(), 2u);
  EXPECT_NEAR(label.TextSize().x, Regular().Width(U"one two", 40), 1e-3f);
  // A word wider than the rectangle keeps a line of its own.
  rect.sizeDelta.x = 10.0f;
  canvas.Layout();
  EXPECT_EQ(label.LineCount(), 3u);
  EXPECT_NEAR(label.TextSize().x, Regular().Width(U"three", 40), 1e-3f);
}

TEST_F(TextLayoutTest, AMissingFontLeavesTheTextOutAndSaysSoOnce) {
  LogCapture capture;
  label.font = "NoSuchFont";
  label.text = "Coins";
  canvas.Layout();
  // The text changes between the layouts, so the second one has fresh work to do and could report
  // the font again.
  label.text = "More coins";
  canvas.Layout();
  EXPECT_TRUE(label.Glyphs().empty());
  EXPECT_EQ(label.TextSize(), Vector2(0.0f));
  std::size_t reports = 0;
  for (const LogLine& line : capture.Lines()) reports += line.message.find("NoSuchFont") != std::string::npos ? 1 : 0;
  EXPECT_EQ(reports, 1u);
  EXPECT_TRUE(capture.Contains("cannot be read"));
  // The rest of the interface is still laid out.
  EXPECT_EQ(canvas.DrawList().size(), 1u);
}

}  // namespace
