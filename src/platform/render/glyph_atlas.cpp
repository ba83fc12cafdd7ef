/*
 * Turns characters into textured quads, rasterising each one with stb_truetype when it is first
 * asked for. Place gets the font's atlas from AtlasOf, which builds it on first use, then finds
 * the glyph or draws it into the next free spot, and finally scales the stored box to the
 * requested size. Failures are remembered as well as successes, so neither a bad font nor a blank
 * character is tried twice. An OpenGL context must be current for all of this, the destructor
 * included.
 */
#include "platform/render/glyph_atlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/log.h"
#include "platform/ui/font.h"

namespace Engine::RenderDetail {
namespace {

constexpr float kGlyphEm = 48.0f;  // the em size glyphs are rasterised at
constexpr int kAtlasSize = 1024;

struct Glyph {
  bool present = false;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // em-size box around the pen, y up
};

}  // namespace

// Glyphs are packed in rows: penX and penY mark the next free texel and rowHeight the tallest
// glyph of the current row. The pen starts at 1 and moves one texel past each glyph, so linear
// filtering does not pick up a neighbour. A texture of 0 marks a font that could not be used.
struct GlyphAtlases::Atlas {
  stbtt_fontinfo info{};
  float scale = 1.0f;
  GLuint texture = 0;
  int penX = 1, penY = 1, rowHeight = 0;
  bool full = false;
  std::unordered_map<char32_t, Glyph> glyphs;
};

GlyphAtlases::GlyphAtlases() = default;

GlyphAtlases::~GlyphAtlases() {
  for (auto& [font, atlas] : _atlases) glDeleteTextures(1, &atlas->texture);
}

GlyphAtlases::Atlas* GlyphAtlases::AtlasOf(const Font* font) {
  if (font == nullptr) return nullptr;
  // The entry stays in the map even when the font fails below, so the warning comes once per font;
  // later calls find texture 0 and return null at the end.
  auto [it, made] = _atlases.try_emplace(font);
  if (made) {
    it->second = std::make_unique<Atlas>();
    Atlas& atlas = *it->second;
    ++firstUses;
    const auto& data = font->Data();
    // stbtt_fontinfo keeps a pointer to these bytes rather than a copy, so they must stay in place
    // as long as the atlas rasterises from them.
    if (data.empty() || stbtt_InitFont(&atlas.info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
      Diagnostics::Warning("font \"" + font->Name() + "\" cannot be rasterised; its text is left out");
      atlas.full = true;
      return nullptr;
    }
    atlas.scale = stbtt_ScaleForMappingEmToPixels(&atlas.info, kGlyphEm);
    glGenTextures(1, &atlas.texture);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL has no swizzles: white with the coverage as alpha, two bytes a texel.
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(kAtlasSize) * kAtlasSize * 2, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, kAtlasSize, kAtlasSize, 0, GL_LUMINANCE_ALPHA,
                 GL_UNSIGNED_BYTE, blank.data());
#else
    std::vector<std::uint8_t> blank(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
#endif
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
#ifndef __EMSCRIPTEN__
    // One channel at a time: OpenGL ES has no four-at-once swizzle.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
#endif
  }
  Atlas* atlas = it->second.get();
  return atlas->texture != 0 ? atlas : nullptr;
}

bool GlyphAtlases::Place(const Font* font, char32_t character, Vector2 pen, float size, float scale,
                         PlacedGlyph& placed) {
  Atlas* atlas = AtlasOf(font);
  if (atlas == nullptr) return false;
  // Inserted before rasterising: a space leaves an entry with present false and is not rasterised
  // again.
  auto [it, made] = atlas->glyphs.try_emplace(character);
  Glyph& glyph = it->second;
  // A full atlas stops new characters here, while those already placed are still drawn.
  if (made && !atlas->full) {
    ++firstUses;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&atlas->info, atlas->scale, atlas->scale,
                                                     static_cast<int>(character), &w, &h, &xoff, &yoff);
    if (bitmap == nullptr || w == 0 || h == 0) {
      stbtt_FreeBitmap(bitmap, nullptr);
      return false;  // a space: nothing to draw
    }
    // Starts a new row when the glyph and its gap do not fit. With penX 1000 and w 30, 1031
    // exceeds 1024, so penX returns to 1; with penY 1 and rowHeight 40, the row starts at 42.
    if (atlas->penX + w + 1 > kAtlasSize) {
      atlas->penX = 1;
      atlas->penY += atlas->rowHeight + 1;
      atlas->rowHeight = 0;
    }
    if (atlas->penY + h + 1 > kAtlasSize) {
      Diagnostics::Warning("the glyph atlas is full; later characters are left out");
      atlas->full = true;
      stbtt_FreeBitmap(bitmap, nullptr);
      return false;
    }
    glBindTexture(GL_TEXTURE_2D, atlas->texture);
    // Bitmap rows are tightly packed. Under OpenGL's default alignment of 4, a glyph 7 texels wide
    // would be read as 8 bytes a row and come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2, 255);
    // The even bytes keep the 255 they were filled with (white); the odd ones take the coverage.
    for (std::size_t i = 0; i < texels.size() / 2; ++i) texels[i * 2 + 1] = bitmap[i];
    glTexSubImage2D(GL_TEXTURE_2D, 0, atlas->penX, atlas->penY, w, h, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    texels.data());
#else
    glTexSubImage2D(GL_TEXTURE_2D, 0, atlas->penX, atlas->penY, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap);
#endif
    stbtt_FreeBitmap(bitmap, nullptr);
    const float side = static_cast<float>(kAtlasSize);
    glyph.present = true;
    glyph.u0 = static_cast<float>(atlas->penX) / side;
    glyph.v0 = static_cast<float>(atlas->penY) / side;
    glyph.u1 = static_cast<float>(atlas->penX + w) / side;
    glyph.v1 = static_cast<float>(atlas->penY + h) / side;
    glyph.x0 = static_cast<float>(xoff);
    glyph.x1 = static_cast<float>(xoff + w);
    // stb_truetype measures yoff downwards from the baseline to the bitmap's top. With yoff -34
    // and h 36, the top is at 34 and the bottom at -2, below the baseline.
    glyph.y0 = static_cast<float>(-yoff - h);  // bottom, y up
    glyph.y1 = static_cast<float>(-yoff);      // top
    atlas->penX += w + 1;
    atlas->rowHeight = std::max(atlas->rowHeight, h);
  }
  if (!glyph.present) return false;
  // Converts texels at the raster size into pixels: size 24 at scale 1 gives 0.5. The pen is
  // already in canvas units, so it takes scale alone.
  const float k = size / kGlyphEm * scale;
  placed.texture = atlas->texture;
  placed.rect = Rect{pen.x * scale + glyph.x0 * k, pen.y * scale + glyph.y0 * k, (glyph.x1 - glyph.x0) * k,
                     (glyph.y1 - glyph.y0) * k};
  // The bitmap's top row was uploaded first, so v0 belongs to the top edge; v1 goes first because
  // the rect starts at the bottom.
  placed.uv = {glyph.u0, glyph.v1, glyph.u1, glyph.v0};
  return true;
}

}  // namespace Engine::RenderDetail
