/*
 * Places every character of a label on a baseline inside its rectangle. LayOut returns early when
 * none of its inputs changed; otherwise it finds the faces, has the text parsed into styled
 * characters and cut into ranges by BreakLines, measures each line, and then sets the glyphs from
 * the top line down. Breaking, measuring and placing each add up the same advances and kerning, so
 * a change to one must be made in all three, or lines will not fit the widths they were broken and
 * aligned by.
 */
#include "platform/ui/text_label.h"

#include <algorithm>

#include "platform/assets/type_builder.h"
#include "platform/ui/font.h"

namespace Engine {
namespace {

// Both faces must be set before a text is measured, as callers use the result of For without a
// check.
struct Faces {
  const Font* regular = nullptr;
  const Font* bold = nullptr;
  const Font* For(const TextStyle& style) const { return style.bold ? bold : regular; }
};

// Splits styled characters into lines and measures them. Lines hold [begin, end) of the
// characters; a line's width leaves out the space it was broken at.
void BreakLines(const StyledText& styled, const Faces& faces, bool wrap, float maxWidth,
                std::vector<std::pair<std::size_t, std::size_t>>& ranges) {
  ranges.clear();
  const auto& chars = styled.characters;
  std::size_t lineStart = 0;
  // The value npos means that the current line has no space to break at.
  std::size_t lastSpace = std::string::npos;
  float width = 0.0f;
  for (std::size_t i = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i].character;
    if (c == U'\n') {
      ranges.emplace_back(lineStart, i);
      // The newline itself falls in neither range, so it gets no glyph and no width.
      lineStart = i + 1;
      lastSpace = std::string::npos;
      width = 0.0f;
      continue;
    }
    const TextStyle& style = styled.styles[chars[i].style];
    const Font* face = faces.For(style);
    float advance = face->Advance(c, style.size);
    // Kerning applies only within a line and between characters of one style, since a pair from
    // two faces or sizes has no common kerning value.
    if (i > lineStart && chars[i - 1].style == chars[i].style) {
      advance += face->Kerning(chars[i - 1].character, c, style.size);
    }
    // With 10 units per character and a width of 50, "aaa bbb" overflows at the second b: the
    // first line is [0, 3) and the next starts at 4. A space never causes a break, and a word with
    // no space before it on its line runs over the edge.
    if (wrap && c != U' ' && width + advance > maxWidth && lastSpace != std::string::npos) {
      ranges.emplace_back(lineStart, lastSpace);
      lineStart = lastSpace + 1;
      // Without this, a word wider than the line would be broken at the same old space again and
      // again, and the loop would not end.
      lastSpace = std::string::npos;
      width = 0.0f;
      i = lineStart - 1;  // measure the rest of the word again on the new line
      continue;
    }
    if (c == U' ') lastSpace = i;
    width += advance;
  }
  // The last line is added even when empty, so an empty text has one line and a trailing newline
  // adds another.
  ranges.emplace_back(lineStart, chars.size());
}

}  // namespace

TextLabel::TextLabel() {
  constexpr std::size_t kCharacters = 64;
  constexpr std::size_t kLines = 4;
  _styled.characters.reserve(kCharacters);
  _styled.styles.reserve(kLines);
  _styled.decoded.reserve(kCharacters);
  _glyphs.reserve(kCharacters);
  _lines.reserve(kLines);
  _ranges.reserve(kLines);
  // The kept copy of the text too: a short string's own room is 10 characters on a 32-bit target.
  _last.text.reserve(kCharacters);
}

void TextLabel::LayOut(const Rect& rect, float /*scale*/) {
  // Compared field by field, and copied into the kept strings, so an unchanged label costs no
  // allocation and a changed one reuses their room.
  if (_laidOut && _last.text == text && _last.font == font && _last.fontSize == fontSize && _last.color == color &&
      _last.alignment == alignment && _last.richText == richText && _last.wrap == wrap && _last.rect == rect) {
    return;
  }
  // Set before the font is looked up, so a label whose font is missing is not tried again until
  // one of its inputs changes.
  _laidOut = true;
  _last.text = text;
  _last.font = font;
  _last.fontSize = fontSize;
  _last.color = color;
  _last.alignment = alignment;
  _last.richText = richText;
  _last.wrap = wrap;
  _last.rect = rect;
  // Emptied before the font check, so a label that loses its font shows nothing and has size zero
  // instead of keeping its old glyphs.
  _glyphs.clear();
  _lines.clear();
  _textSize = Vector2(0.0f);
  _lineCount = 0;

  Faces faces;
  faces.regular = Font::Find(font);
  if (!faces.regular) return;
  faces.bold = Font::FindBold(font);
  if (!faces.bold) faces.bold = faces.regular;

  // The label's own settings become style 0, which the measuring below takes as the base.
  ParseStyledText(text, {false, color, fontSize}, richText, _styled);
  std::vector<std::pair<std::size_t, std::size_t>>& ranges = _ranges;
  BreakLines(_styled, faces, wrap, rect.width, ranges);

  const auto& chars = _styled.characters;
  const TextStyle& base = _styled.styles[0];
  float blockHeight = 0.0f;
  for (const auto& [begin, end] : ranges) {
    Line line;
    line.begin = begin;
    line.end = end;
    // An empty line still takes the base style's height.
    line.ascent = faces.regular->Ascent(base.size);
    line.height = faces.regular->LineHeight(base.size);
    bool first = true;
    for (std::size_t i = begin; i < end; ++i) {
      const TextStyle& style = _styled.styles[chars[i].style];
      const Font* face = faces.For(style);
      // The first character replaces the base values instead of being compared with them, so a
      // line written wholly at size 18 in a label of size 36 takes only half the height.
      if (first) {
        line.ascent = face->Ascent(style.size);
        line.height = face->LineHeight(style.size);
        first = false;
      } else {
        // Ascent and height are each the largest on the line, so mixed sizes share one baseline
        // and the tallest character sets the spacing.
        line.ascent = std::max(line.ascent, face->Ascent(style.size));
        line.height = std::max(line.height, face->LineHeight(style.size));
      }
      if (i > begin && chars[i - 1].style == chars[i].style) {
        line.width += face->Kerning(chars[i - 1].character, chars[i].character, style.size);
      }
      line.width += face->Advance(chars[i].character, style.size);
    }
    blockHeight += line.height;
    _textSize.x = std::max(_textSize.x, line.width);
    _lines.push_back(line);
  }
  _textSize.y = blockHeight;
  _lineCount = _lines.size();

  // The values run row by row: MiddleRight is 5, and 5 % 3 = 2 is right while 5 / 3 = 1 is middle.
  const int column = static_cast<int>(alignment) % 3;  // left, centre, right
  const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
  // The y axis points up, so the block is placed by its top edge. In a rectangle at y 0 of height
  // 100, a block 40 high has its top at 100, 70 or 40 for upper, middle and lower.
  float top = rect.y + rect.height;
  if (row == 1) top = rect.y + (rect.height + blockHeight) * 0.5f;
  if (row == 2) top = rect.y + blockHeight;
  float lineTop = top;
  for (const Line& line : _lines) {
    const float baseline = lineTop - line.ascent;
    float pen = rect.x;
    // A line wider than the rectangle makes this offset negative, so it sticks out equally on both
    // sides.
    if (column == 1) pen = rect.x + (rect.width - line.width) * 0.5f;
    if (column == 2) pen = rect.x + rect.width - line.width;
    for (std::size_t i = line.begin; i < line.end; ++i) {
      const TextStyle& style = _styled.styles[chars[i].style];
      const Font* face = faces.For(style);
      if (i > line.begin && chars[i - 1].style == chars[i].style) {
        // Kerning moves the pen before the glyph is set, and the advance moves it afterwards for
        // the next one.
        pen += face->Kerning(chars[i - 1].character, chars[i].character, style.size);
      }
      _glyphs.push_back({chars[i].character, {pen, baseline}, style.size, style.color, style.bold, face});
      pen += face->Advance(chars[i].character, style.size);
    }
    lineTop -= line.height;
  }
}

// A temporary label goes through the full LayOut, so the size follows the same rules as a label on
// screen. Settings not passed in keep their defaults, and a font that cannot be read gives a size
// of zero.
Vector2 TextLabel::Measure(const std::string& text, const std::string& font, float size, bool rich) {
  TextLabel label;
  label.text = text;
  label.font = font;
  label.fontSize = size;
  label.richText = rich;
  label.LayOut({0.0f, 0.0f, 0.0f, 0.0f}, 1.0f);
  return label.TextSize();
}

namespace {
const TypeRegistration registration([] {
  // LayOut works out column and row from these numbers by dividing by three, so their order must
  // stay as it is.
  RegisterEnum<TextAlignment>("TextAlignment", {{"UpperLeft", 0},
                                                {"UpperCenter", 1},
                                                {"UpperRight", 2},
                                                {"MiddleLeft", 3},
                                                {"MiddleCenter", 4},
                                                {"MiddleRight", 5},
                                                {"LowerLeft", 6},
                                                {"LowerCenter", 7},
                                                {"LowerRight", 8}});
  RegisterComponent<TextLabel>("TextLabel")
      .Summary(
          "A text in its element's rectangle, measured with the font's glyph metrics. With richText: <b>, "
          "<color=#RRGGBB|name>, <size=N> and their closing tags. Lines break at \\n and, with wrap, between "
          "words. The font is a file name in the font folder without .ttf.")
      .Field("text", &TextLabel::text)
      .Field("font", &TextLabel::font)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("alignment", &TextLabel::alignment)
      .Field("richText", &TextLabel::richText)
      .Field("wrap", &TextLabel::wrap)
      .Field("tapTarget", &TextLabel::tapTarget)
      .Operation("SetText", &TextLabel::SetText)
      .Operation("SetColor", &TextLabel::SetColor)
      .Operation("SetFontSize", &TextLabel::SetFontSize)
      .Validate([](const TextLabel& label, ValidationContext& context) {
        // The negated test reports NaN too. LayOut does not check the size itself.
        if (!(label.fontSize > 0.0f)) context.ErrorAt("/fontSize", "expected a positive font size");
      });
});
}  // namespace

}  // namespace Engine
