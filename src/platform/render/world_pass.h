#pragma once

#include "platform/render/gl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/effect_geometry.h"
#include "platform/render/shaders.h"

namespace Engine {
class Camera;
class MeshRenderer;
class ParticleBurst;
class TrailRibbon;
struct RenderStats;
struct SceneLight;
}

namespace Engine::RenderDetail {

class GpuCache;
struct GpuMesh;

// What the world pass draws, gathered from the scenes.
struct WorldContents {
  const std::vector<MeshRenderer*>& renderers;
  const std::vector<ParticleBurst*>& bursts;
  const std::vector<TrailRibbon*>& ribbons;
};

// The 3D part of a frame: every mesh renderer's slots, opaque and depth-tested, then the blob
// shadows, particles and ribbons blended over them in one draw. The per-draw uniforms go into one
// buffer a frame, a slice each.
class WorldPass {
public:
  WorldPass();
  ~WorldPass();
  WorldPass(const WorldPass&) = delete;
  WorldPass& operator=(const WorldPass&) = delete;

  // Through `camera` (without one, from a default view behind the player looking down the
  // lane), moved by `cameraOffset`, onto a screen of `width` x `height` pixels, in `light`.
  void Draw(const WorldContents& contents, const Camera* camera, Vector3 cameraOffset, const SceneLight& light,
            int width, int height, GpuCache& cache, const std::uint32_t (&programs)[kShaderProgramCount], RenderStats& stats);

private:
  // One mesh draw of the frame: a slot of a renderer's mesh with its own slice of the draw buffer.
  struct DrawItem {
    const GpuMesh* mesh = nullptr;
    GLsizei offset = 0;
    GLsizei count = 0;
    GLuint texture = 0;  // 0: untextured
    bool closed = false;
    bool mirrored = false;  // the model turns faces inside out
    float depth = 0.0f;     // along the camera's view, for drawing near to far
    std::uint32_t slice = 0;
  };

  void Gather(const MeshRenderer& renderer, const Vector3& eye, const Vector3& forward, GpuCache& cache,
              RenderStats& stats);
  void DrawMeshes(const std::uint32_t (&programs)[kShaderProgramCount], RenderStats& stats);
  void DrawEffects(std::uint32_t program, RenderStats& stats);

  GLuint _frameBuffer = 0;  // the Frame uniforms
  GLuint _drawBuffer = 0;   // every mesh draw's uniforms, a slice each
  std::size_t _drawCapacity = 0;
  std::size_t _drawStride = 0;
  GLuint _effectVao = 0, _effectBuffer = 0;
  // The frame's work, in buffers kept from frame to frame.
  std::vector<DrawItem> _items;
  std::vector<std::uint8_t> _drawData;
  EffectGeometry _effects;
};

}  // namespace Engine::RenderDetail
