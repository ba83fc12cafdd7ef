/*
 * Turns canvases, their text and the paused overlay into one list of screen-space vertices, cut
 * into runs that share a texture. AddCanvas and AddPaused put their panels and images through
 * Quad, and their letters through Text, which asks the glyph atlases for a placed quad first. Draw
 * sends the list up and leaves it as it was, so a frame goes Clear, then the adds, then Draw. The
 * order of adding is the order of painting: with no depth test, later quads blend over earlier
 * ones.
 */
#include "platform/render/interface_batch.h"

#include <algorithm>
#include <string_view>

#include "platform/core/scene_object.h"
#include "platform/render/effect_geometry.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Engine::RenderDetail {

// Index 0 is the textured program and 1 the plain one, as Draw picks them. A vertex is 20 bytes:
// position at 0, uv at 8, colour at 16, its bytes normalised so 255 reaches the shader as 1.0. The
// buffer gets its storage only in Draw.
InterfaceBatch::InterfaceBatch(GLuint textured, GLuint plain) : _programs{textured, plain} {
  for (int i = 0; i < 2; ++i) _screen[i] = glGetUniformLocation(_programs[i], "uScreen");
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_buffer);
  glBindVertexArray(_vao);
  // Bound before the attribute pointers, since each of them records the buffer bound at that
  // moment.
  glBindBuffer(GL_ARRAY_BUFFER, _buffer);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  _vertices.reserve(6 * 2048);
  _runs.reserve(64);
}

// The programs are not deleted here: they belong to the caller and must outlive the batch.
InterfaceBatch::~InterfaceBatch() {
  glDeleteVertexArrays(1, &_vao);
  glDeleteBuffers(1, &_buffer);
}

// The vectors keep their storage, so the next frame refills them without allocating.
void InterfaceBatch::Clear() {
  _vertices.clear();
  _runs.clear();
}

void InterfaceBatch::Quad(GLuint texture, const Rect& rect, Vector4 uv, const Color& color) {
  if (color.a <= 0.0f) return;  // changes no pixel
  // Only the last run can grow. Textures 5, 5, 0, 5 make three runs; joining the last 5 to the
  // first would change what covers what.
  if (_runs.empty() || _runs.back().texture != texture) _runs.push_back({texture, static_cast<GLint>(_vertices.size()), 0});
  const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
  const std::uint8_t r = ColorByte(color.r), g = ColorByte(color.g), b = ColorByte(color.b), a = ColorByte(color.a);
  const Vertex va{x0, y0, uv.x, uv.y, r, g, b, a};
  const Vertex vb{x1, y0, uv.z, uv.y, r, g, b, a};
  const Vertex vc{x1, y1, uv.z, uv.w, r, g, b, a};
  const Vertex vd{x0, y1, uv.x, uv.w, r, g, b, a};
  // Two triangles sharing the diagonal from va to vc, with no index buffer.
  _vertices.insert(_vertices.end(), {va, vb, vc, va, vc, vd});
  _runs.back().count += 6;
}

void InterfaceBatch::Text(GlyphAtlases& glyphs, const Font* font, char32_t character, Vector2 pen, float size,
                          float scale, const Color& color) {
  PlacedGlyph placed;
  if (glyphs.Place(font, character, pen, size, scale, placed)) Quad(placed.texture, placed.rect, placed.uv, color);
}

void InterfaceBatch::AddCanvas(const Canvas& canvas, GpuCache& cache, GlyphAtlases& glyphs,
                               const std::filesystem::path& assetRoot) {
  const float scale = canvas.ScaleFactor();
  for (RectTransform* element : canvas.DrawList()) {
    if (const Engine::Image* image = element->GetComponent<Engine::Image>(); image != nullptr && image->IsActiveAndEnabled()) {
      // v is 1 at the bottom edge and 0 at the top, so the texture's first row lands at the top.
      Quad(cache.Image(assetRoot, image->texture), element->LaidOutScreenRect(), {0, 1, 1, 0}, image->color);
    }
    // Added after the image, so a label on the same element is painted over it.
    if (const TextLabel* label = element->GetComponent<TextLabel>(); label != nullptr && label->IsActiveAndEnabled()) {
      // Glyphs placed with the label's own layout: pen positions in canvas units, times the scale.
      for (const TextLabel::Glyph& glyph : label->Glyphs()) {
        Text(glyphs, glyph.font, glyph.character, glyph.position, glyph.size, scale, glyph.color);
      }
    }
  }
}

void InterfaceBatch::AddPaused(int width, int height, GlyphAtlases& glyphs) {
  // Texture 0 takes the plain program, so the empty uv is not sampled. Black at alpha 0.45 leaves
  // 55% of the picture's brightness.
  Quad(0, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {}, Color{0.0f, 0.0f, 0.0f, 0.45f});
  const Font* font = Font::Find(Font::DefaultName);
  if (font == nullptr) return;
  const float size = static_cast<float>(std::min(width, height)) * 0.12f;
  constexpr std::string_view text = "Paused";
  float textWidth = 0.0f;
  for (char c : text) textWidth += font->Advance(static_cast<char32_t>(c), size);
  // y runs upward, so the pen starts below the middle: at 1280 x 720 the size is 86.4 and the
  // pen's y is 360 - 30.24 = 329.76.
  Vector2 pen{(static_cast<float>(width) - textWidth) * 0.5f, static_cast<float>(height) * 0.5f - size * 0.35f};
  char32_t previous = 0;
  for (char c : text) {
    if (previous != 0) pen.x += font->Kerning(previous, static_cast<char32_t>(c), size);
    Text(glyphs, font, static_cast<char32_t>(c), pen, size, 1.0f, Color{1, 1, 1, 1});
    pen.x += font->Advance(static_cast<char32_t>(c), size);
    previous = static_cast<char32_t>(c);
  }
}

void InterfaceBatch::Draw(int width, int height, RenderStats& stats) {
  if (_vertices.empty()) return;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _buffer);
  const std::size_t bytes = _vertices.size() * sizeof(Vertex);
  if (bytes > _capacity) {
    // At least doubles, so a slowly growing interface seldom reallocates: from 20000 bytes, a need
    // of 24000 gives 40000 and a need of 50000 gives 50000.
    _capacity = std::max(bytes, _capacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity), nullptr, GL_DYNAMIC_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _vertices.data());
  glActiveTexture(GL_TEXTURE0);
  // Matches neither index, so the first run sets its program. The screen size is a uniform of each
  // program, hence set again at each switch.
  int program = -1;
  for (const Run& run : _runs) {
    const int plain = run.texture == 0 ? 1 : 0;
    if (plain != program) {
      glUseProgram(_programs[plain]);
      glUniform2f(_screen[plain], static_cast<float>(width), static_cast<float>(height));
      program = plain;
    }
    if (run.texture != 0) glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    ++stats.drawCalls;
    stats.triangles += static_cast<std::size_t>(run.count / 3);
  }
}

}  // namespace Engine::RenderDetail
