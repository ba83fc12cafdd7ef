#pragma once

#include "platform/render/gl.h"

#include <memory>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/ui/screen.h"

namespace Engine {
class Font;
}

namespace Engine::RenderDetail {

// Where one character of a label goes on screen and where its coverage is in an atlas texture.
struct PlacedGlyph {
  GLuint texture = 0;
  Rect rect;        // in pixels, y up
  Vector4 uv{0.0f};  // u0, v at the bottom edge, u1, v at the top edge
};

// One texture per font into which characters are rasterised the first time they are drawn, at
// one em size, and scaled from there. A full atlas leaves later characters out, with a warning.
class GlyphAtlases {
public:
  GlyphAtlases();
  ~GlyphAtlases();
  GlyphAtlases(const GlyphAtlases&) = delete;
  GlyphAtlases& operator=(const GlyphAtlases&) = delete;

  // The quad of `character` with its pen at `pen` (in canvas units, times `scale`) at `size`;
  // false when it draws nothing (a space, a font that cannot be rasterised, a full atlas).
  bool Place(const Font* font, char32_t character, Vector2 pen, float size, float scale, PlacedGlyph& placed);

  // Fonts and glyphs first met since the count was last reset.
  int firstUses = 0;

private:
  struct Atlas;
  Atlas* AtlasOf(const Font* font);
  std::unordered_map<const Font*, std::unique_ptr<Atlas>> _atlases;
};

}  // namespace Engine::RenderDetail
