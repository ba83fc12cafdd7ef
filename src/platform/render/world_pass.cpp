/*
 * Turns the scenes' mesh renderers, particle bursts and ribbons into OpenGL draws for one frame.
 * Draw uploads the camera and light uniforms, then has Gather fill CPU lists of draw items,
 * uniform slices and shadow vertices. DrawMeshes sorts and issues the items, and DrawEffects
 * blends the collected effect vertices on top. The lists are cleared at the start of each Draw and
 * keep their memory. The order matters: DrawEffects relies on the depth test and culling state
 * that DrawMeshes leaves behind.
 */
#include "platform/render/world_pass.h"

#include <algorithm>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/render/directional_light.h"
#include "platform/render/gpu_cache.h"
#include "platform/render/renderer.h"

namespace Engine::RenderDetail {
namespace {

constexpr Color kCapColor{0.93f, 0.86f, 0.72f, 1.0f};
constexpr float kGroundY = 0.0f;

// Copied byte for byte into the uniform buffer. Each member is a whole number of four-float
// groups, which std140 packs without padding: 64 + 3 * 16 = 112 bytes. A three-float member would
// break that.
struct FrameUniforms {
  float viewProjection[16];
  float toLight[4];
  float lightColor[4];
  float ambient[4];
};

// The normal matrix is stored as 4x4 although only its 3x3 part carries anything, which keeps the
// block free of padding at 144 bytes.
struct DrawUniforms {
  float model[16];
  float normal[16];
  float color[4];
};

}  // namespace

// Needs a current GL context. The frame and effect buffers get their full storage here; the draw
// buffer gets only a name, and DrawMeshes sizes it.
WorldPass::WorldPass() {
  glGenBuffers(1, &_frameBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, _frameBuffer);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &_drawBuffer);
  GLint alignment = 256;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  const auto align = static_cast<std::size_t>(std::max(alignment, 1));
  // Rounds the block up to the alignment that glBindBufferRange demands of its offsets: 144 bytes
  // become 256 at an alignment of 256, or 192 at 64.
  _drawStride = (sizeof(DrawUniforms) + align - 1) / align * align;

  glGenVertexArrays(1, &_effectVao);
  glGenBuffers(1, &_effectBuffer);
  glBindVertexArray(_effectVao);
  glBindBuffer(GL_ARRAY_BUFFER, _effectBuffer);
  // This storage never grows, and DrawEffects writes into it from the start, so the effect
  // geometry must stay within Capacity vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(EffectGeometry::Capacity * sizeof(EffectVertex)), nullptr,
               GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  // The vertex array records whichever array buffer is bound at this call, so _effectBuffer has to
  // be bound before it.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), nullptr);
  glEnableVertexAttribArray(1);
  // Colour follows the three position floats, at byte 12. Its four bytes are normalised, so 255
  // reaches the shader as 1.0.
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindVertexArray(0);
  _items.reserve(512);
  _drawData.reserve(512 * _drawStride);
}

WorldPass::~WorldPass() {
  glDeleteBuffers(1, &_frameBuffer);
  glDeleteBuffers(1, &_drawBuffer);
  glDeleteVertexArrays(1, &_effectVao);
  glDeleteBuffers(1, &_effectBuffer);
}

void WorldPass::Draw(const WorldContents& contents, const Camera* camera, Vector3 cameraOffset,
                     const SceneLight& light, int width, int height, GpuCache& cache, const std::uint32_t (&programs)[kShaderProgramCount], RenderStats& stats) {
  // A scene without a camera of its own is seen from behind the player, looking down the lane,
  // so whatever a level holds shows.
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  const Matrix4 cameraView = camera != nullptr ? camera->WorldToCameraMatrix()
                                               : glm::lookAtLH(Vector3(0.0f, 4.0f, -8.0f), Vector3(0.0f, 1.0f, 12.0f),
                                                               Vector3(0.0f, 1.0f, 0.0f));
  const Matrix4 projection = camera != nullptr ? camera->ProjectionMatrix()
                                               : glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
  // Shifting the world by the negated offset before the view moves the camera by the offset along
  // world axes: with (0, 1, 0), a point at height 1 lands where height 0 did.
  const Matrix4 view = glm::translate(cameraView, -cameraOffset);
  const Matrix4 viewProjection = projection * view;
  // GLM indexes column first, so these read the rows of the view matrix, which are the camera's
  // axes in world space.
  const Vector3 forward{view[0][2], view[1][2], view[2][2]};
  const Vector3 right{view[0][0], view[1][0], view[2][0]};
  const Vector3 up{view[0][1], view[1][1], view[2][1]};
  const Vector3 eye = Vector3(glm::inverse(view)[3]);

  FrameUniforms frame{};
  std::memcpy(frame.viewProjection, glm::value_ptr(viewProjection), sizeof frame.viewProjection);
  const float lighting[3][4] = {{light.toLight.x, light.toLight.y, light.toLight.z, 0.0f},
                                {light.color.r, light.color.g, light.color.b, 0.0f},
                                {light.ambient.r, light.ambient.g, light.ambient.b, 0.0f}};
  std::memcpy(frame.toLight, lighting[0], sizeof lighting[0]);
  std::memcpy(frame.lightColor, lighting[1], sizeof lighting[1]);
  std::memcpy(frame.ambient, lighting[2], sizeof lighting[2]);
  glBindBuffer(GL_UNIFORM_BUFFER, _frameBuffer);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof frame, &frame);
  // The indexed binding lasts through the mesh and effect draws; DrawMeshes binding another buffer
  // to the general uniform target does not disturb it.
  glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, _frameBuffer);

  _items.clear();
  _drawData.clear();
  // Must come before Gather, which already adds shadows to the effect vertices.
  _effects.Clear();
  for (const MeshRenderer* renderer : contents.renderers) Gather(*renderer, eye, forward, cache, stats);
  DrawMeshes(programs, stats);

  // Particle bursts, then each trail's ribbon, blended with the shadows in one draw.
  const double now = Time::GameTime();
  for (const ParticleBurst* burst : contents.bursts) _effects.Burst(*burst, right, up);
  for (const TrailRibbon* ribbon : contents.ribbons) _effects.Ribbon(*ribbon, eye, now);
  DrawEffects(programs[kEffectProgram], stats);
}

// Each slot of the renderer becomes a draw with its uniforms in the frame's draw buffer; then its
// blob shadow goes into the effect vertices while the world bounds are at hand.
void WorldPass::Gather(const MeshRenderer& renderer, const Vector3& eye, const Vector3& forward, GpuCache& cache,
                       RenderStats& stats) {
  const MeshFilter* filter = renderer.GetComponent<MeshFilter>();
  if (filter == nullptr || !filter->SharedMeshPointer()) return;
  const auto& mesh = filter->SharedMeshPointer();
  const GpuMesh& gpu = cache.Upload(mesh, stats.meshesUploaded);
  const Matrix4 model = renderer.GetTransform().LocalToWorldMatrix();
  const glm::mat3 linear(model);
  // The inverse transpose keeps normals perpendicular to their surface under uneven scale: a scale
  // of (2, 1, 1) gives (0.5, 1, 1) for normals.
  const glm::mat4 normalMatrix(glm::transpose(glm::inverse(linear)));
  // One negative scale axis makes the determinant negative and reverses the winding; two cancel
  // out.
  const bool mirrored = glm::determinant(linear) < 0.0f;
  Bounds world;
  if (!mesh->bounds.IsEmpty()) {
    const Bounds& local = mesh->bounds;
    for (int corner = 0; corner < 8; ++corner) {
      // The bits of the corner number choose max or min per axis: corner 5 takes max x, min y, max
      // z. All eight are needed because rotation can make any of them an extreme.
      const Vector3 p{(corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                      (corner & 4) ? local.max.z : local.min.z};
      world.Encapsulate(Vector3(model * Vector4(p, 1.0f)));
    }
  }
  const float depth = world.IsEmpty() ? 0.0f : glm::dot(world.Center() - eye, forward);
  for (std::size_t slot = 0; slot < gpu.submeshes.size(); ++slot) {
    const auto& range = gpu.submeshes[slot];
    if (range.count == 0) continue;
    // A slot past the materials takes the last one; the cut faces' slot without a material of
    // its own gets the inside colour.
    const Material* material = nullptr;
    // With three slots, one material and capSubmesh 2, slots 0 and 1 use that material and slot 2
    // uses kCapColor.
    if (slot < renderer.materials.size()) {
      material = renderer.materials[slot].Get();
    } else if (static_cast<int>(slot) != mesh->capSubmesh && !renderer.materials.empty()) {
      material = renderer.materials.back().Get();
    }
    const Color color = material != nullptr ? material->GetColor("_Color")
                                            : (static_cast<int>(slot) == mesh->capSubmesh ? kCapColor : Color{1, 1, 1, 1});
    DrawUniforms uniforms{};
    std::memcpy(uniforms.model, glm::value_ptr(model), sizeof uniforms.model);
    std::memcpy(uniforms.normal, glm::value_ptr(normalMatrix), sizeof uniforms.normal);
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(uniforms.color, rgba, sizeof rgba);
    const std::size_t at = _drawData.size();
    _drawData.resize(at + _drawStride);
    std::memcpy(_drawData.data() + at, &uniforms, sizeof uniforms);
    DrawItem item;
    // The address is kept until DrawMeshes, so cache entries must not move while later renderers
    // are gathered.
    item.mesh = &gpu;
    item.offset = range.offset;
    item.count = range.count;
    item.texture = cache.TextureOf(material != nullptr ? material->GetTexture("_MainTex") : nullptr);
    item.closed = gpu.closed;
    item.mirrored = mirrored;
    item.depth = depth;
    // The slice number lets an item find its uniforms after sorting: byte 768 with a stride of 256
    // is slice 3.
    item.slice = static_cast<std::uint32_t>(at / _drawStride);
    _items.push_back(item);
  }
  // A blob shadow under each caster standing above the ground.
  if (!renderer.castShadows || world.IsEmpty()) return;
  const float lift = world.min.y - kGroundY;
  if (lift < -0.01f || world.max.y - kGroundY < 0.05f) return;  // in or flat on the ground
  // Shadows weaken with height: on the ground the opacity is 0.45, and at a lift of 5 the fade is
  // 1 / 4, giving about 0.11.
  const float fade = 1.0f / (1.0f + lift * 0.6f);
  _effects.Shadow({world.Center().x, kGroundY, world.Center().z},
                  {world.Size().x * 0.6f + 0.05f, world.Size().z * 0.6f + 0.05f}, 0.45f * fade);
}

void WorldPass::DrawMeshes(const std::uint32_t (&programs)[kShaderProgramCount], RenderStats& stats) {
  // Plain before textured (one program change), each near to far, so hidden pixels fail the
  // depth test before they are shaded; the ground, textured and far, comes last.
  std::sort(_items.begin(), _items.end(), [](const DrawItem& a, const DrawItem& b) {
    if ((a.texture != 0) != (b.texture != 0)) return a.texture == 0;
    // Closedness picks both the program and the culling state, so grouping by it before depth
    // limits switches; near to far holds only within each group.
    if (a.closed != b.closed) return a.closed;
    return a.depth < b.depth;
  });
  if (!_drawData.empty()) {
    glBindBuffer(GL_UNIFORM_BUFFER, _drawBuffer);
    if (_drawData.size() > _drawCapacity) {
      // Growing at least doubles the storage, so a slowly filling scene does not reallocate every
      // frame. The old contents are lost, which is harmless as the whole frame is uploaded next.
      _drawCapacity = std::max(_drawData.size(), _drawCapacity * 2);
      glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(_drawCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(_drawData.size()), _drawData.data());
  }

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  // DrawEffects leaves blending on, so it has to be switched off again for the opaque meshes.
  glDisable(GL_BLEND);
  glActiveTexture(GL_TEXTURE0);
  GLuint program = 0, texture = 0;
  const GpuMesh* bound = nullptr;
  // -1 matches neither state, so the first item sets both culling and winding whatever GL held
  // before.
  int cull = -1, front = -1;
  for (const DrawItem& item : _items) {
    const GLuint wanted = programs[MeshProgram(item.texture != 0, !item.closed)];
    if (wanted != program) glUseProgram(program = wanted);
    if (item.texture != 0 && item.texture != texture) glBindTexture(GL_TEXTURE_2D, texture = item.texture);
    if (item.mesh != bound) glBindVertexArray((bound = item.mesh)->vao);
    if (static_cast<int>(item.closed) != cull) {
      cull = item.closed ? 1 : 0;
      if (item.closed) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
    }
    // Faces wind outward in a left-handed world, which is clockwise on screen, unless the model
    // mirrors them.
    if (static_cast<int>(item.mirrored) != front) {
      front = item.mirrored ? 1 : 0;
      glFrontFace(item.mirrored ? GL_CCW : GL_CW);
    }
    glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBinding, _drawBuffer, static_cast<GLintptr>(item.slice * _drawStride),
                      sizeof(DrawUniforms));
    // The item's offset counts indices while GL wants bytes: index 300 becomes byte 1200.
    glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.offset) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
    stats.triangles += static_cast<std::size_t>(item.count / 3);
  }
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CW);
}

// Blended over the opaque world, without writing depth, pulled a little towards the camera so
// shadows on the ground do not fight it.
void WorldPass::DrawEffects(std::uint32_t program, RenderStats& stats) {
  const auto& vertices = _effects.Vertices();
  if (vertices.empty()) return;
  glUseProgram(program);
  glBindVertexArray(_effectVao);
  glBindBuffer(GL_ARRAY_BUFFER, _effectBuffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices.size() * sizeof(EffectVertex)), vertices.data());
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Overlapping translucent triangles would otherwise hide one another. The depth test stays on,
  // so solid meshes still cover effects behind them.
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++stats.drawCalls;
  stats.triangles += vertices.size() / 3;
  glDisable(GL_POLYGON_OFFSET_FILL);
  // Depth clears obey this mask too, so leaving it off would stop a later clear from resetting the
  // depth buffer.
  glDepthMask(GL_TRUE);
}

}  // namespace Engine::RenderDetail
