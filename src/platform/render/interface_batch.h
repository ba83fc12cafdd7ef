#pragma once

#include "platform/render/gl.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/screen.h"

namespace Engine {
class Canvas;
class Font;
struct RenderStats;
}

namespace Engine::RenderDetail {

class GlyphAtlases;
class GpuCache;

// The interface of a frame as one list of screen-space quads, drawn in the order they were added
// with a draw per run of quads that share a texture: canvases' images and text, then the paused
// overlay.
class InterfaceBatch {
public:
  // The two interface programs, sampled and plain.
  InterfaceBatch(GLuint textured, GLuint plain);
  ~InterfaceBatch();
  InterfaceBatch(const InterfaceBatch&) = delete;
  InterfaceBatch& operator=(const InterfaceBatch&) = delete;

  void Clear();
  // Every active image and label of the canvas, elements in its draw order.
  void AddCanvas(const Canvas& canvas, GpuCache& cache, GlyphAtlases& glyphs, const std::filesystem::path& assetRoot);
  // The picture dimmed, and "Paused" across the middle.
  void AddPaused(int width, int height, GlyphAtlases& glyphs);
  // `text` (UTF-8) in small light type on a dark band along the bottom edge, wrapped at spaces.
  void AddNotice(int width, int height, std::string_view text, GlyphAtlases& glyphs);
  // Sends the quads up once and draws them blended over the frame, on a screen of `width` x
  // `height` pixels.
  void Draw(int width, int height, RenderStats& stats);

private:
  struct Vertex {
    float x, y, u, v;
    std::uint8_t r, g, b, a;
  };
  // A run of vertices drawn with one texture.
  struct Run {
    GLuint texture = 0;
    GLint first = 0;
    GLsizei count = 0;
  };

  // `texture` 0 is plain colour; uv: (u0, v at the bottom edge, u1, v at the top edge).
  void Quad(GLuint texture, const Rect& rect, Vector4 uv, const Color& color);
  void Text(GlyphAtlases& glyphs, const Font* font, char32_t character, Vector2 pen, float size, float scale,
            const Color& color);

  GLuint _programs[2] = {0, 0};  // by [plain]
  GLint _screen[2] = {-1, -1};
  GLuint _vao = 0, _buffer = 0;
  std::size_t _capacity = 0;
  std::vector<Vertex> _vertices;
  std::vector<Run> _runs;
};

}  // namespace Engine::RenderDetail
