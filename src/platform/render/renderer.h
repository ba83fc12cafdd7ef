#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace Engine {

class SceneManager;

// What the last frame drew.
struct RenderStats {
  int drawCalls = 0;
  std::size_t triangles = 0;
  int meshesUploaded = 0;  // meshes sent to the GPU during the frame (each mesh once)
  // Everything first met during the frame: meshes, textures, interface images, fonts and glyphs.
  // A frame with none is a steady one.
  int firstUses = 0;
};

// What is drawn on top of the scene by the program rather than by a scene's interface.
struct RenderOverlay {
  bool paused = false;  // dims the picture and shows "Paused"
  // A line for the player across the bottom of the picture, in small type on a dark band, wrapped
  // to the width (UTF-8; empty for none): that progress cannot be saved, say.
  std::string_view notice;
  // Added to the main camera's position for this frame only (a haptic shake).
  Vector3 cameraOffset{0.0f};
};

// Draws every loaded scene through the main camera (without one, from a default view behind the
// player looking down the lane): each active MeshRenderer with its materials (colour, texture,
// the active DirectionalLight with its ambient, or the default light without one, a blob shadow
// on the ground under each renderer that casts one; the faces a cut made drawn with their slot's
// material), the playing particle bursts and the ribbons of trails, then every canvas in draw
// order. Meshes and textures go to the GPU once and are shared by everything that shows them. A
// steady frame allocates nothing: what it draws is gathered into buffers kept from frame to frame,
// each sent to the GPU once a frame. Needs a current OpenGL 3.3 core or OpenGL ES 3.0 context for
// its whole life.
class Renderer {
public:
  // None, with `error` saying why, when the context cannot run the shaders.
  static std::unique_ptr<Renderer> Create(std::string& error);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Where interface images are read from: assets/textures below this root.
  void SetAssetRoot(std::filesystem::path root) { _assetRoot = std::move(root); }

  // Draws one frame into the default framebuffer of `width` x `height` pixels.
  void Render(const SceneManager& scenes, int width, int height, const RenderOverlay& overlay);
  const RenderStats& Stats() const { return _stats; }

  // Waits until the GPU has finished every command given so far (for timing a frame).
  void Finish() const;

  // The pixels of the frame just drawn, RGBA rows from the top.
  void ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const;

private:
  struct State;
  Renderer();

  std::unique_ptr<State> _state;
  std::filesystem::path _assetRoot;
  RenderStats _stats;
};

// Writes RGBA rows from the top as a PNG file; false with `error` when it cannot.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

}  // namespace Engine
