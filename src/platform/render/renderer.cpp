/*
 * Draws a frame of the loaded scenes: a walk over their objects gathers what is live into lists,
 * the world pass draws meshes, bursts and ribbons, and the interface batch paints canvases and
 * overlays on top. Create checks the context's version and links the programs before it makes the
 * two passes, because the interface batch takes its program ids when constructed. Both passes
 * share one GPU cache, and Render adds up what they met for the first time into the frame's
 * statistics. ReadPixels reads the back buffer, so it belongs after Render and before the buffers
 * are swapped.
 */
#include "platform/render/renderer.h"

#include "platform/render/gl.h"

#include <algorithm>
#include <optional>

#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/media/camera.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/directional_light.h"
#include "platform/render/glyph_atlas.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/interface_batch.h"
#include "platform/render/particle_burst.h"
#include "platform/render/shaders.h"
#include "platform/render/trail_ribbon.h"
#include "platform/render/world_pass.h"
#include "platform/ui/canvas.h"

namespace Engine {

using namespace RenderDetail;

namespace {

// The programs of one context, linked for its dialect.
struct Programs {
  std::uint32_t ids[kShaderProgramCount] = {};

  ~Programs() {
    // After a Build that stopped early the remaining ids are still 0, which glDeleteProgram
    // ignores.
    for (std::uint32_t id : ids) DeleteShaderProgram(id);
  }
  // Fills ids by ShaderProgramId and stops at the first failure, with `error` set by
  // BuildShaderProgram.
  bool Build(std::string& error) {
    const ShaderDialect dialect = CurrentDialect();
    for (int i = 0; i < kShaderProgramCount; ++i) {
      ids[i] = BuildShaderProgram(dialect, static_cast<ShaderProgramId>(i), error);
      if (ids[i] == 0) return false;
    }
    return true;
  }
};

}  // namespace

// Members are destroyed in reverse order, so the interface batch and the world pass go before the
// programs, cache and atlases declared above them. The two passes are optional because they are
// made only once the programs have linked. The raw pointers in the lists are good for the current
// frame only; Render clears them before gathering again.
struct Renderer::State {
  Programs programs;
  GpuCache cache;
  GlyphAtlases glyphs;
  std::optional<WorldPass> world;
  std::optional<InterfaceBatch> interface;
  // What the frame draws, gathered from the scenes into lists kept from frame to frame.
  std::vector<MeshRenderer*> renderers;
  std::vector<Canvas*> canvases;
  std::vector<ParticleBurst*> bursts;
  std::vector<TrailRibbon*> ribbons;
  std::vector<const SceneObject*> walk;  // objects still to visit
  std::int64_t frames = 0;

  // Every live mesh renderer, canvas, playing burst and ribbon below an object, parents before
  // their children and children in order. The walk keeps its own stack, so a hierarchy of any
  // depth is gathered.
  void Collect(const SceneObject& root) {
    walk.clear();
    walk.push_back(&root);
    while (!walk.empty()) {
      const SceneObject& object = *walk.back();
      walk.pop_back();
      // Its children are not pushed either, so an inactive object hides everything below it.
      if (!object.ActiveInHierarchy()) continue;
      for (const auto& component : object.Components()) {
        // A chain of else-ifs: a component goes into one list at most, and one that is disabled or
        // not playing into none.
        if (auto* renderer = dynamic_cast<MeshRenderer*>(component.get()); renderer != nullptr) {
          if (renderer->IsActiveAndEnabled()) renderers.push_back(renderer);
        } else if (auto* canvas = dynamic_cast<Canvas*>(component.get()); canvas != nullptr) {
          if (canvas->IsActiveAndEnabled()) canvases.push_back(canvas);
        } else if (auto* burst = dynamic_cast<ParticleBurst*>(component.get()); burst != nullptr) {
          if (burst->IsActiveAndEnabled() && burst->Playing()) bursts.push_back(burst);
        } else if (auto* ribbon = dynamic_cast<TrailRibbon*>(component.get()); ribbon != nullptr) {
          if (ribbon->IsActiveAndEnabled() && ribbon->Count() > 1) ribbons.push_back(ribbon);
        }
      }
      // Pushed last to first, so the first child is visited next.
      const auto& children = object.Children();
      for (auto child = children.rbegin(); child != children.rend(); ++child) walk.push_back(child->get());
    }
  }
};

Renderer::Renderer() : _state(std::make_unique<State>()) {}

// Defined here because State must be a complete type where the unique_ptr deletes it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
  if (Gl::IsDesktopGl() && Gl::Version() < 33) {
    error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  if (!Gl::IsDesktopGl() && Gl::Version() < 30) {
    error = "the OpenGL ES context is older than 3.0";
    return nullptr;
  }
  // The constructor is private, out of reach of make_unique.
  std::unique_ptr<Renderer> renderer(new Renderer());
  State& s = *renderer->_state;
  // Returning drops the renderer, whose Programs deletes those already linked.
  if (!s.programs.Build(error)) return nullptr;
  s.world.emplace();
  s.interface.emplace(s.programs.ids[kInterfaceProgram], s.programs.ids[kInterfacePlainProgram]);
  s.renderers.reserve(256);
  s.canvases.reserve(16);
  s.bursts.reserve(32);
  s.ribbons.reserve(32);
  s.walk.reserve(256);
  return renderer;
}

void Renderer::Render(const SceneManager& scenes, int width, int height, const RenderOverlay& overlay) {
  State& s = *_state;
  _stats = RenderStats{};
  s.cache.firstUses = 0;
  s.glyphs.firstUses = 0;
  // Counted up first, so the first sweep comes on frame 120, not on frame 1; at 60 frames a second
  // that is one every two seconds.
  if (++s.frames % 120 == 0) s.cache.Sweep();
  glViewport(0, 0, width, height);
  const SceneLight light = SceneLight::Of(DirectionalLight::Active());
  glClearColor(light.sky.r, light.sky.g, light.sky.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // Every active, enabled mesh renderer and canvas of the loaded scenes, in lookup order; the
  // canvases then in draw order (a stable insertion sort: there are few, and it allocates nothing).
  s.renderers.clear();
  s.canvases.clear();
  s.bursts.clear();
  s.ribbons.clear();
  for (const auto& scene : scenes.LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) s.Collect(*root);
  }
  for (std::size_t i = 1; i < s.canvases.size(); ++i) {
    // The strict comparison keeps canvases of equal order as they were gathered: orders 2, 0, 2, 1
    // become 0, 1, 2, 2 with the earlier 2 still ahead.
    for (std::size_t j = i; j > 0 && s.canvases[j - 1]->sortOrder > s.canvases[j]->sortOrder; --j) {
      std::swap(s.canvases[j - 1], s.canvases[j]);
    }
  }

  // With nothing in the world the pass is skipped and the interface lies straight on the sky
  // colour.
  if (!s.renderers.empty() || !s.bursts.empty() || !s.ribbons.empty()) {
    s.world->Draw({s.renderers, s.bursts, s.ribbons}, Camera::Main(), overlay.cameraOffset,
                  light, width, height, s.cache, s.programs.ids, _stats);
  }

  // The batch still holds the last frame's quads until now. The notice is added after the paused
  // overlay, so the dimming does not darken it.
  s.interface->Clear();
  for (const Canvas* canvas : s.canvases) s.interface->AddCanvas(*canvas, s.cache, s.glyphs, _assetRoot);
  if (overlay.paused) s.interface->AddPaused(width, height, s.glyphs);
  if (!overlay.notice.empty()) s.interface->AddNotice(width, height, overlay.notice, s.glyphs);
  s.interface->Draw(width, height, _stats);
  glBindVertexArray(0);
  // Summed after both passes have run, since each can meet something new. Uploaded meshes are
  // added separately: the cache's own count covers textures and images only.
  _stats.firstUses = s.cache.firstUses + s.glyphs.firstUses + _stats.meshesUploaded;
}

void Renderer::Finish() const { glFinish(); }

void Renderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
  rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  std::vector<std::uint8_t> rows(rgba.size());
  // Rows are read tightly packed; an alignment of 8 set elsewhere would pad rows of odd width and
  // break the stride below.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // OpenGL gives the bottom row first, so the rows are copied in reverse: with a height of 3,
  // output rows 0, 1, 2 come from rows 2, 1, 0.
  for (int y = 0; y < height; ++y) {
    std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                rgba.data() + static_cast<std::size_t>(y) * stride);
  }
}

}  // namespace Engine
