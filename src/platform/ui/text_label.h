#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/screen.h"

namespace Engine {

class Font;

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A text drawn in its element's rectangle, measured and placed with the font's own glyph
// metrics (advances and kerning), so the glyphs a headless run lays out are the ones the window
// draws. Sizes are in canvas units; lines break at "\n" and, with `wrap`, between words that
// would pass the rectangle's right edge (a word wider than the rectangle keeps a line of its
// own). Text may overflow the rectangle; alignment places the block of lines inside it.
//
// A font that cannot be read leaves the label without glyphs (reported once per font).
class TextLabel final : public Component {
public:
  // Its layout lists start with room for a line of text, so a label first shown in play (a
  // panel coming up) lays out without allocating.
  TextLabel();

  // One character placed by the last layout.
  struct Glyph {
    char32_t character = 0;
    Vector2 position{0.0f};  // the pen on the baseline, canvas units from the canvas origin
    float size = 0.0f;
    Color color;
    bool bold = false;
    const Font* font = nullptr;
  };

  // Authored.
  std::string text;
  std::string font = "DejaVuSans";
  float fontSize = 36.0f;
  Color color{1.0f, 1.0f, 1.0f, 1.0f};
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool richText = true;
  bool wrap = false;
  bool tapTarget = false;

  void SetText(const std::string& value) { text = value; }
  void SetColor(Color value) { color = value; }
  void SetFontSize(float value) { fontSize = value; }

  // The glyphs and the size of the block of lines of the last layout, in canvas units.
  const std::vector<Glyph>& Glyphs() const { return _glyphs; }
  Vector2 TextSize() const { return _textSize; }
  std::size_t LineCount() const { return _lineCount; }

  // The width and height a text takes on one line per "\n", without a rectangle.
  static Vector2 Measure(const std::string& text, const std::string& font, float size, bool rich = true);

  // Places the text in a rectangle of canvas units; the canvas calls it when it lays out, and
  // skips the work when nothing changed.
  void LayOut(const Rect& rect, float scale);

private:
  struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;
    float width = 0.0f;
    float ascent = 0.0f;
    float height = 0.0f;
  };
  struct Inputs {
    std::string text;
    std::string font;
    float fontSize = 0.0f;
    Color color;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool richText = false;
    bool wrap = false;
    Rect rect;
  };

  bool _laidOut = false;
  Inputs _last;
  StyledText _styled;
  std::vector<Line> _lines;
  std::vector<std::pair<std::size_t, std::size_t>> _ranges;
  std::vector<Glyph> _glyphs;
  Vector2 _textSize{0.0f};
  std::size_t _lineCount = 0;
};

}  // namespace Engine
