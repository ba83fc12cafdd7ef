#include "platform/render/renderer.h"

#include <epoxy/gl.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/texture.h"
#include "platform/render/particle_burst.h"
#include "platform/render/trail_ribbon.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Engine {
namespace {

// What every world shader reads once a frame, and what each mesh draw reads from its own slice
// of one buffer written once a frame.
constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 uViewProjection;
  vec4 uToLight;
  vec4 uLightColor;
  vec4 uAmbient;
};
)";

// Lit per vertex: the light is one direction, so flat faces come out the same as lit per pixel,
// and a software rasteriser shades each pixel with one multiply. TEXTURED and TWO_SIDED are
// defined ahead of the source; a two-sided mesh (one that is not closed) is lit on both faces.
constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(std140) uniform Draw {
  mat4 uModel;
  mat4 uNormalMatrix;
  vec4 uColor;
};
out vec4 vColor;
#if TWO_SIDED
out vec4 vBackColor;
#endif
#if TEXTURED
out vec2 vUv;
#endif
void main() {
  vec3 n = normalize(mat3(uNormalMatrix) * aNormal);
  float d = dot(n, uToLight.xyz);
  vColor = vec4(uColor.rgb * (uAmbient.rgb + uLightColor.rgb * max(d, 0.0)), uColor.a);
#if TWO_SIDED
  vBackColor = vec4(uColor.rgb * (uAmbient.rgb + uLightColor.rgb * max(-d, 0.0)), uColor.a);
#endif
#if TEXTURED
  vUv = aUv;
#endif
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* kMeshFragment = R"(
in vec4 vColor;
#if TWO_SIDED
in vec4 vBackColor;
#endif
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
out vec4 fragColor;
void main() {
#if TWO_SIDED
  vec4 color = gl_FrontFacing ? vColor : vBackColor;
#else
  vec4 color = vColor;
#endif
#if TEXTURED
  color *= texture(uTexture, vUv);
#endif
  fragColor = color;
}
)";

// Blended world geometry made each frame: blob shadows (discs whose rims fade out), particles
// and ribbons, all coloured per vertex.
constexpr const char* kEffectVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kEffectFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// Glyph atlases are swizzled to (1, 1, 1, coverage), so text and images share one shader. Plain
// quads (panels, buttons) have a shader that samples nothing, defined PLAIN: a full-screen panel
// then costs a software rasteriser only the blend, a third of what a sampled one does.
constexpr const char* kInterfaceVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kInterfaceFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#if PLAIN
  fragColor = vColor;
#else
  fragColor = texture(uTexture, vUv) * vColor;
#endif
}
)";

constexpr Color kBackground{0.53f, 0.72f, 0.86f, 1.0f};
constexpr Color kCapColor{0.93f, 0.86f, 0.72f, 1.0f};
constexpr float kGroundY = 0.0f;
constexpr float kGlyphEm = 48.0f;  // the em size glyphs are rasterised at
constexpr int kAtlasSize = 1024;
constexpr int kShadowSegments = 12;
constexpr float kShadowCore = 0.35f;  // of the radius at full strength, then fading to the rim
// Blended world vertices a frame can hold; more are left out (a frame never allocates for them).
constexpr std::size_t kEffectVertices = 24576;

enum FrameBinding : GLuint { kDrawBinding = 0, kFrameBinding = 1 };

struct FrameUniforms {
  float viewProjection[16];
  float toLight[4];
  float lightColor[4];
  float ambient[4];
};

struct DrawUniforms {
  float model[16];
  float normal[16];
  float color[4];
};

GLuint Compile(GLenum kind, const char* defines, const char* block, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  const char* parts[] = {"#version 330 core\n", defines, block, source};
  glShaderSource(shader, 4, parts, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    std::array<char, 1024> log{};
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    error = std::string("a shader did not compile: ") + log.data();
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// `block` goes ahead of the vertex shader (the frame's uniforms), `defines` ahead of both.
GLuint Link(const char* defines, const char* block, const char* vertex, const char* fragment, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, defines, block, vertex, error);
  if (vs == 0) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, "", fragment, error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    error = "a shader program did not link";
    glDeleteProgram(program);
    return 0;
  }
  for (const auto& [name, binding] : {std::pair{"Frame", kFrameBinding}, std::pair{"Draw", kDrawBinding}}) {
    const GLuint index = glGetUniformBlockIndex(program, name);
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, binding);
  }
  return program;
}

struct GpuMesh {
  std::weak_ptr<const Mesh> owner;
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  struct Range {
    GLsizei offset = 0;
    GLsizei count = 0;
  };
  std::vector<Range> submeshes;
  // Every edge is shared by a face on each side: the back faces never show, so they are culled.
  bool closed = false;
};

struct GpuTexture {
  std::weak_ptr<const Texture> owner;
  GLuint id = 0;
};

struct Glyph {
  bool present = false;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // em-size box around the pen, y up
};

struct GlyphAtlas {
  stbtt_fontinfo info{};
  float scale = 1.0f;
  GLuint texture = 0;
  int penX = 1, penY = 1, rowHeight = 0;
  bool full = false;
  std::unordered_map<char32_t, Glyph> glyphs;
};

struct InterfaceVertex {
  float x, y, u, v;
  std::uint8_t r, g, b, a;
};

struct EffectVertex {
  float x, y, z;
  std::uint8_t r, g, b, a;
};

std::uint8_t Byte(float value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Whether an image is drawn in square cells of one colour, two texels a side or more (a checker,
// a solid colour): such a texture is sampled nearest, which keeps its cells crisp and costs a
// software rasteriser a quarter of the reads.
bool DrawnInCells(int width, int height, const Color32* pixels) {
  for (int cell : {8, 4, 2}) {
    if (width % cell != 0 || height % cell != 0) continue;
    bool uniform = true;
    for (int y = 0; y < height && uniform; ++y) {
      for (int x = 0; x < width && uniform; ++x) {
        uniform = pixels[y * width + x] == pixels[(y - y % cell) * width + (x - x % cell)];
      }
    }
    if (uniform) return true;
  }
  return width == 1 && height == 1;
}

GLuint MakeTexture(int width, int height, const void* rgba, bool nearest = false) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const GLint filter = nearest ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

// Whether every edge of the mesh, its vertices joined where positions meet, has as many faces
// going one way along it as the other: then the mesh is closed and no back face can be seen.
bool IsClosed(const Mesh& mesh, std::vector<std::pair<std::uint64_t, std::uint32_t>>& corners,
              std::vector<std::uint32_t>& ids, std::vector<std::pair<std::uint64_t, int>>& edges) {
  const std::size_t count = mesh.positions.size();
  corners.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    // Positions a hair apart (a cut's cap against its rim) count as one.
    const Vector3 p = mesh.positions[i] * 1e4f;
    const auto q = [](float v) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v)) & 0x1FFFFF); };
    corners.emplace_back(q(p.x) | (q(p.y) << 21) | (q(p.z) << 42), i);
  }
  std::sort(corners.begin(), corners.end());
  ids.assign(count, 0);
  std::uint32_t id = 0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i > 0 && corners[i].first != corners[i - 1].first) ++id;
    ids[corners[i].second] = id;
  }
  edges.clear();
  for (const auto& submesh : mesh.submeshes) {
    for (std::size_t t = 0; t + 2 < submesh.size(); t += 3) {
      for (int e = 0; e < 3; ++e) {
        const std::uint32_t a = ids[submesh[t + static_cast<std::size_t>(e)]];
        const std::uint32_t b = ids[submesh[t + static_cast<std::size_t>((e + 1) % 3)]];
        if (a == b) continue;
        edges.emplace_back((static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b), a < b ? 1 : -1);
      }
    }
  }
  if (edges.empty()) return false;
  std::sort(edges.begin(), edges.end());
  int sum = 0;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    sum += edges[i].second;
    if (i + 1 == edges.size() || edges[i + 1].first != edges[i].first) {
      if (sum != 0) return false;
      sum = 0;
    }
  }
  return true;
}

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

// A run of interface vertices drawn with one texture.
struct InterfaceBatch {
  GLuint texture = 0;
  GLint first = 0;
  GLsizei count = 0;
};

}  // namespace

struct Renderer::State {
  // Mesh programs by [textured][two-sided].
  GLuint meshPrograms[2][2] = {{0, 0}, {0, 0}};
  GLuint effectProgram = 0;
  GLuint interfacePrograms[2] = {0, 0};  // by [plain]
  GLint uScreen[2] = {-1, -1};
  GLuint white = 0;
  GLuint magenta = 0;
  GLuint frameBuffer = 0;  // the Frame uniforms
  GLuint drawBuffer = 0;   // every mesh draw's uniforms, a slice each
  std::size_t drawCapacity = 0;
  GLint drawAlignment = 256;
  std::size_t drawStride = 0;
  GLuint effectVao = 0, effectBuffer = 0;
  GLuint interfaceVao = 0, interfaceBuffer = 0;
  std::size_t interfaceCapacity = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::unordered_map<std::string, GLuint> images;  // interface images by file name
  std::unordered_map<const Font*, GlyphAtlas> atlases;
  std::vector<MeshRenderer*> renderers;
  std::vector<Canvas*> canvases;
  std::vector<ParticleBurst*> bursts;
  std::vector<TrailRibbon*> ribbons;
  // The frame's work, in buffers kept from frame to frame.
  std::vector<DrawItem> items;
  std::vector<std::uint8_t> drawData;
  std::vector<EffectVertex> effects;
  std::vector<InterfaceVertex> quads;
  std::vector<InterfaceBatch> batches;
  // For uploading a mesh.
  std::vector<float> uploadVertices;
  std::vector<std::uint32_t> uploadIndices;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> corners;
  std::vector<std::uint32_t> cornerIds;
  std::vector<std::pair<std::uint64_t, int>> edges;
  std::int64_t frames = 0;
  int firstUses = 0;  // of this frame, besides meshes

  // Every live mesh renderer, canvas, playing burst and ribbon below an object, in lookup order.
  void Collect(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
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
    for (const auto& child : object.Children()) Collect(*child);
  }

  ~State() {
    for (auto& [mesh, gpu] : meshes) {
      glDeleteVertexArrays(1, &gpu.vao);
      glDeleteBuffers(1, &gpu.vertices);
      glDeleteBuffers(1, &gpu.indices);
    }
    for (auto& [texture, gpu] : textures) glDeleteTextures(1, &gpu.id);
    for (auto& [name, id] : images) {
      if (id != magenta) glDeleteTextures(1, &id);
    }
    for (auto& [font, atlas] : atlases) glDeleteTextures(1, &atlas.texture);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &magenta);
    glDeleteBuffers(1, &frameBuffer);
    glDeleteBuffers(1, &drawBuffer);
    glDeleteVertexArrays(1, &effectVao);
    glDeleteBuffers(1, &effectBuffer);
    glDeleteVertexArrays(1, &interfaceVao);
    glDeleteBuffers(1, &interfaceBuffer);
    for (auto& row : meshPrograms) {
      for (GLuint program : row) glDeleteProgram(program);
    }
    glDeleteProgram(effectProgram);
    for (GLuint program : interfacePrograms) glDeleteProgram(program);
  }

  const GpuMesh& Upload(const std::shared_ptr<const Mesh>& mesh, RenderStats& stats) {
    GpuMesh& gpu = meshes[mesh.get()];
    if (gpu.vao != 0 && !gpu.owner.expired() && gpu.owner.lock() == mesh) return gpu;
    if (gpu.vao == 0) {
      glGenVertexArrays(1, &gpu.vao);
      glGenBuffers(1, &gpu.vertices);
      glGenBuffers(1, &gpu.indices);
    }
    gpu.owner = mesh;
    std::vector<float>& data = uploadVertices;
    data.clear();
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vector3 p = mesh->positions[i];
      const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0.0f, 1.0f, 0.0f);
      const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2(0.0f);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<std::uint32_t>& indices = uploadIndices;
    indices.clear();
    gpu.submeshes.clear();
    for (const auto& submesh : mesh->submeshes) {
      gpu.submeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(submesh.size())});
      indices.insert(indices.end(), submesh.begin(), submesh.end());
    }
    gpu.closed = IsClosed(*mesh, corners, cornerIds, edges);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glBindVertexArray(0);
    ++stats.meshesUploaded;
    return gpu;
  }

  GLuint TextureOf(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return 0;
    GpuTexture& gpu = textures[texture.get()];
    if (gpu.id != 0 && gpu.owner.lock() == texture) return gpu.id;
    if (gpu.id != 0) glDeleteTextures(1, &gpu.id);
    gpu.owner = texture;
    ++firstUses;
    gpu.id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data(),
                         DrawnInCells(texture->Width(), texture->Height(), texture->Pixels().data()));
    return gpu.id;
  }

  // Frees what belongs to meshes and textures nothing holds any more (cut pieces gone).
  void Sweep() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (it->second.owner.expired()) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }

  // The interface image of a file name, 0 for none (drawn plain).
  GLuint Image(const std::filesystem::path& root, const std::string& name) {
    if (name.empty()) return 0;
    if (const auto found = images.find(name); found != images.end()) return found->second;
    std::string error;
    const auto texture = Texture::LoadPng(root / "textures" / name, error);
    GLuint id = magenta;
    if (texture) {
      id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data());
    } else {
      Diagnostics::Warning("interface image \"" + name + "\" cannot be read (" + error + "); drawn magenta");
    }
    images.emplace(name, id);
    ++firstUses;
    return id;
  }

  GlyphAtlas* AtlasOf(const Font* font) {
    if (font == nullptr) return nullptr;
    auto [it, made] = atlases.try_emplace(font);
    GlyphAtlas& atlas = it->second;
    if (made) {
      ++firstUses;
      const auto& data = font->Data();
      if (data.empty() || stbtt_InitFont(&atlas.info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)) == 0) {
        Diagnostics::Warning("font \"" + font->Name() + "\" cannot be rasterised; its text is left out");
        atlas.full = true;
        return &atlas;
      }
      atlas.scale = stbtt_ScaleForMappingEmToPixels(&atlas.info, kGlyphEm);
      glGenTextures(1, &atlas.texture);
      glBindTexture(GL_TEXTURE_2D, atlas.texture);
      std::vector<std::uint8_t> blank(static_cast<std::size_t>(kAtlasSize) * kAtlasSize, 0);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, blank.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      const GLint swizzle[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
      glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    return atlas.texture != 0 ? &atlas : nullptr;
  }

  const Glyph& GlyphOf(GlyphAtlas& atlas, char32_t character) {
    auto [it, made] = atlas.glyphs.try_emplace(character);
    Glyph& glyph = it->second;
    if (!made || atlas.full) return glyph;
    ++firstUses;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* bitmap = stbtt_GetCodepointBitmap(&atlas.info, atlas.scale, atlas.scale,
                                                     static_cast<int>(character), &w, &h, &xoff, &yoff);
    if (bitmap == nullptr || w == 0 || h == 0) {
      stbtt_FreeBitmap(bitmap, nullptr);
      return glyph;  // a space: nothing to draw
    }
    if (atlas.penX + w + 1 > kAtlasSize) {
      atlas.penX = 1;
      atlas.penY += atlas.rowHeight + 1;
      atlas.rowHeight = 0;
    }
    if (atlas.penY + h + 1 > kAtlasSize) {
      Diagnostics::Warning("the glyph atlas is full; later characters are left out");
      atlas.full = true;
      stbtt_FreeBitmap(bitmap, nullptr);
      return glyph;
    }
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, atlas.penX, atlas.penY, w, h, GL_RED, GL_UNSIGNED_BYTE, bitmap);
    stbtt_FreeBitmap(bitmap, nullptr);
    const float size = static_cast<float>(kAtlasSize);
    glyph.present = true;
    glyph.u0 = static_cast<float>(atlas.penX) / size;
    glyph.v0 = static_cast<float>(atlas.penY) / size;
    glyph.u1 = static_cast<float>(atlas.penX + w) / size;
    glyph.v1 = static_cast<float>(atlas.penY + h) / size;
    glyph.x0 = static_cast<float>(xoff);
    glyph.x1 = static_cast<float>(xoff + w);
    glyph.y0 = static_cast<float>(-yoff - h);  // bottom, y up
    glyph.y1 = static_cast<float>(-yoff);      // top
    atlas.penX += w + 1;
    atlas.rowHeight = std::max(atlas.rowHeight, h);
    return glyph;
  }

  // A quad of the interface, into the frame's one list of vertices; `texture` 0 is plain colour.
  void Quad(GLuint texture, const Rect& rect, Vector4 uv, const Color& color) {
    if (color.a <= 0.0f) return;  // changes no pixel
    if (batches.empty() || batches.back().texture != texture) {
      batches.push_back({texture, static_cast<GLint>(quads.size()), 0});
    }
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const std::uint8_t r = Byte(color.r), g = Byte(color.g), b = Byte(color.b), a = Byte(color.a);
    // uv: (u0, v at the bottom edge, u1, v at the top edge)
    const InterfaceVertex va{x0, y0, uv.x, uv.y, r, g, b, a};
    const InterfaceVertex vb{x1, y0, uv.z, uv.y, r, g, b, a};
    const InterfaceVertex vc{x1, y1, uv.z, uv.w, r, g, b, a};
    const InterfaceVertex vd{x0, y1, uv.x, uv.w, r, g, b, a};
    quads.insert(quads.end(), {va, vb, vc, va, vc, vd});
    batches.back().count += 6;
  }

  // Glyphs placed with the label's own layout: pen positions in canvas units, times the scale.
  void Text(const Font* font, char32_t character, Vector2 pen, float size, float scale, const Color& color) {
    GlyphAtlas* atlas = AtlasOf(font);
    if (atlas == nullptr) return;
    const Glyph& glyph = GlyphOf(*atlas, character);
    if (!glyph.present) return;
    const float k = size / kGlyphEm * scale;
    const Rect rect{pen.x * scale + glyph.x0 * k, pen.y * scale + glyph.y0 * k, (glyph.x1 - glyph.x0) * k,
                    (glyph.y1 - glyph.y0) * k};
    Quad(atlas->texture, rect, {glyph.u0, glyph.v1, glyph.u1, glyph.v0}, color);
  }

  // The interface's vertices go up once, then one draw per batch.
  void DrawInterface(int width, int height, RenderStats& stats) {
    if (quads.empty()) return;
    glBindVertexArray(interfaceVao);
    glBindBuffer(GL_ARRAY_BUFFER, interfaceBuffer);
    const std::size_t bytes = quads.size() * sizeof(InterfaceVertex);
    if (bytes > interfaceCapacity) {
      interfaceCapacity = std::max(bytes, interfaceCapacity * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interfaceCapacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), quads.data());
    glActiveTexture(GL_TEXTURE0);
    int program = -1;
    for (const InterfaceBatch& batch : batches) {
      const int plain = batch.texture == 0 ? 1 : 0;
      if (plain != program) {
        glUseProgram(interfacePrograms[plain]);
        glUniform2f(uScreen[plain], static_cast<float>(width), static_cast<float>(height));
        program = plain;
      }
      if (batch.texture != 0) glBindTexture(GL_TEXTURE_2D, batch.texture);
      glDrawArrays(GL_TRIANGLES, batch.first, batch.count);
      ++stats.drawCalls;
      stats.triangles += static_cast<std::size_t>(batch.count / 3);
    }
  }

  void Effect(const Vector3& p, const Color& color) {
    if (effects.size() < kEffectVertices) effects.push_back({p.x, p.y, p.z, Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)});
  }

  // Room for whole triangles only, so a full buffer drops shapes rather than tearing one.
  bool EffectRoom(std::size_t vertices) const { return effects.size() + vertices <= kEffectVertices; }

  // A soft dark disc on the ground: a solid core, then a ring fading to nothing at the rim.
  void Shadow(const Vector3& centre, Vector2 radius, float strength) {
    if (!EffectRoom(kShadowSegments * 9)) return;
    const Color core{0.0f, 0.0f, 0.0f, strength};
    const Color rim{0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < kShadowSegments; ++i) {
      const float a0 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / kShadowSegments;
      const float a1 = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i + 1) / kShadowSegments;
      const Vector3 d0{std::cos(a0) * radius.x, 0.0f, std::sin(a0) * radius.y};
      const Vector3 d1{std::cos(a1) * radius.x, 0.0f, std::sin(a1) * radius.y};
      const Vector3 in0 = centre + d0 * kShadowCore, in1 = centre + d1 * kShadowCore;
      const Vector3 out0 = centre + d0, out1 = centre + d1;
      Effect(centre, core), Effect(in0, core), Effect(in1, core);
      Effect(in0, core), Effect(out0, rim), Effect(out1, rim);
      Effect(in0, core), Effect(out1, rim), Effect(in1, core);
    }
  }

  // A square facing the camera.
  void Billboard(const Vector3& centre, float size, const Vector3& right, const Vector3& up, const Color& color) {
    if (!EffectRoom(6)) return;
    const Vector3 x = right * (size * 0.5f), y = up * (size * 0.5f);
    const Vector3 a = centre - x - y, b = centre + x - y, c = centre + x + y, d = centre - x + y;
    Effect(a, color), Effect(b, color), Effect(c, color);
    Effect(a, color), Effect(c, color), Effect(d, color);
  }

  // The ribbon through a trail's points, narrowing and fading with age. A spinning card's points
  // zig-zag from frame to frame, so the ribbon runs through each point averaged with its
  // neighbours, and it is turned across the line from its newest point to its oldest as the
  // camera sees it (a side taken point by point would fold it over itself).
  void Ribbon(const TrailRibbon& ribbon, const Vector3& eye, double now) {
    int count = 0;
    while (count < ribbon.Count() && (count < 2 || ribbon.Fade(now - ribbon.At(count - 1).time) > 0.0f)) ++count;
    if (count < 2 || !EffectRoom(static_cast<std::size_t>(count - 1) * 6)) return;
    const Vector3 head = ribbon.At(0).position;
    Vector3 side = glm::cross(head - ribbon.At(count - 1).position, eye - head);
    if (glm::length(side) < 1e-6f) return;  // seen end on
    side = glm::normalize(side) * (ribbon.width * 0.5f);
    Vector3 previousLeft{0.0f}, previousRight{0.0f};
    Color previousColor{};
    for (int i = 0; i < count; ++i) {
      // The head stays where the object is; the rest are smoothed over up to nine points.
      const int reach = std::min({i, count - 1 - i, 4});
      Vector3 centre{0.0f};
      for (int k = i - reach; k <= i + reach; ++k) centre += ribbon.At(k).position;
      centre /= static_cast<float>(2 * reach + 1);
      const float fade = ribbon.Fade(now - ribbon.At(i).time);
      const Color color{ribbon.color.r, ribbon.color.g, ribbon.color.b, ribbon.color.a * fade * fade};
      const Vector3 left = centre - side * fade, right = centre + side * fade;
      if (i > 0) {
        Effect(previousLeft, previousColor), Effect(previousRight, previousColor), Effect(right, color);
        Effect(previousLeft, previousColor), Effect(right, color), Effect(left, color);
      }
      previousLeft = left, previousRight = right, previousColor = color;
    }
  }
};

Renderer::Renderer() : _state(std::make_unique<State>()) {}

Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::Create(std::string& error) {
  if (epoxy_gl_version() < 33) {
    error = "the OpenGL context is older than 3.3";
    return nullptr;
  }
  std::unique_ptr<Renderer> renderer(new Renderer());
  State& s = *renderer->_state;
  const char* variants[2][2] = {{"#define TEXTURED 0\n#define TWO_SIDED 0\n", "#define TEXTURED 0\n#define TWO_SIDED 1\n"},
                                {"#define TEXTURED 1\n#define TWO_SIDED 0\n", "#define TEXTURED 1\n#define TWO_SIDED 1\n"}};
  for (int textured = 0; textured < 2; ++textured) {
    for (int twoSided = 0; twoSided < 2; ++twoSided) {
      s.meshPrograms[textured][twoSided] = Link(variants[textured][twoSided], kFrameBlock, kMeshVertex, kMeshFragment, error);
      if (s.meshPrograms[textured][twoSided] == 0) return nullptr;
    }
  }
  s.effectProgram = Link("", kFrameBlock, kEffectVertex, kEffectFragment, error);
  if (s.effectProgram == 0) return nullptr;
  for (int plain = 0; plain < 2; ++plain) {
    s.interfacePrograms[plain] = Link(plain != 0 ? "#define PLAIN 1\n" : "#define PLAIN 0\n", "", kInterfaceVertex,
                                      kInterfaceFragment, error);
    if (s.interfacePrograms[plain] == 0) return nullptr;
    s.uScreen[plain] = glGetUniformLocation(s.interfacePrograms[plain], "uScreen");
  }

  const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  const std::array<std::uint8_t, 4> magenta{255, 0, 255, 255};
  s.white = MakeTexture(1, 1, white.data());
  s.magenta = MakeTexture(1, 1, magenta.data());

  glGenBuffers(1, &s.frameBuffer);
  glBindBuffer(GL_UNIFORM_BUFFER, s.frameBuffer);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameUniforms), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(1, &s.drawBuffer);
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &s.drawAlignment);
  const auto alignment = static_cast<std::size_t>(std::max(s.drawAlignment, 1));
  s.drawStride = (sizeof(DrawUniforms) + alignment - 1) / alignment * alignment;

  glGenVertexArrays(1, &s.effectVao);
  glGenBuffers(1, &s.effectBuffer);
  glBindVertexArray(s.effectVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.effectBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kEffectVertices * sizeof(EffectVertex)), nullptr, GL_DYNAMIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(EffectVertex), nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(EffectVertex), reinterpret_cast<const void*>(3 * sizeof(float)));

  glGenVertexArrays(1, &s.interfaceVao);
  glGenBuffers(1, &s.interfaceBuffer);
  glBindVertexArray(s.interfaceVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.interfaceBuffer);
  const GLsizei stride = sizeof(InterfaceVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  s.quads.reserve(6 * 2048);
  s.batches.reserve(64);
  s.renderers.reserve(256);
  s.items.reserve(512);
  s.drawData.reserve(512 * s.drawStride);
  s.effects.reserve(kEffectVertices);
  s.canvases.reserve(16);
  s.bursts.reserve(32);
  s.ribbons.reserve(32);
  return renderer;
}

void Renderer::Render(const SceneManager& scenes, int width, int height, const RenderOverlay& overlay) {
  State& s = *_state;
  _stats = RenderStats{};
  s.firstUses = 0;
  if (++s.frames % 120 == 0) s.Sweep();
  glViewport(0, 0, width, height);
  glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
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
    for (std::size_t j = i; j > 0 && s.canvases[j - 1]->sortOrder > s.canvases[j]->sortOrder; --j) {
      std::swap(s.canvases[j - 1], s.canvases[j]);
    }
  }

  Camera* camera = Camera::Main();
  if (!s.renderers.empty() || !s.bursts.empty() || !s.ribbons.empty()) {
    // A scene without a camera of its own is seen from behind the player, looking down the lane,
    // so whatever a level holds shows.
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const Matrix4 cameraView = camera != nullptr ? camera->WorldToCameraMatrix()
                                                 : glm::lookAtLH(Vector3(0.0f, 4.0f, -8.0f), Vector3(0.0f, 1.0f, 12.0f),
                                                                 Vector3(0.0f, 1.0f, 0.0f));
    const Matrix4 projection = camera != nullptr ? camera->ProjectionMatrix()
                                                 : glm::perspectiveLH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
    const Matrix4 view = glm::translate(cameraView, -overlay.cameraOffset);
    const Matrix4 viewProjection = projection * view;
    const Vector3 forward{view[0][2], view[1][2], view[2][2]};
    const Vector3 right{view[0][0], view[1][0], view[2][0]};
    const Vector3 up{view[0][1], view[1][1], view[2][1]};
    const Vector3 eye = Vector3(glm::inverse(view)[3]);

    FrameUniforms frame{};
    std::memcpy(frame.viewProjection, glm::value_ptr(viewProjection), sizeof frame.viewProjection);
    const Vector3 toLight = glm::normalize(Vector3(-0.4f, 1.0f, -0.6f));
    const float light[3][4] = {{toLight.x, toLight.y, toLight.z, 0.0f}, {0.75f, 0.73f, 0.68f, 0.0f}, {0.42f, 0.44f, 0.5f, 0.0f}};
    std::memcpy(frame.toLight, light[0], sizeof light[0]);
    std::memcpy(frame.lightColor, light[1], sizeof light[1]);
    std::memcpy(frame.ambient, light[2], sizeof light[2]);
    glBindBuffer(GL_UNIFORM_BUFFER, s.frameBuffer);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof frame, &frame);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, s.frameBuffer);

    // Each slot of each renderer becomes a draw with its uniforms in the frame's draw buffer;
    // then blob shadows go into the effect vertices while the world bounds are at hand.
    s.items.clear();
    s.drawData.clear();
    s.effects.clear();
    for (MeshRenderer* renderer : s.renderers) {
      const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
      if (filter == nullptr || !filter->SharedMeshPointer()) continue;
      const auto& mesh = filter->SharedMeshPointer();
      const GpuMesh& gpu = s.Upload(mesh, _stats);
      const Matrix4 model = renderer->GetTransform().LocalToWorldMatrix();
      const glm::mat3 linear(model);
      const glm::mat4 normalMatrix(glm::transpose(glm::inverse(linear)));
      const bool mirrored = glm::determinant(linear) < 0.0f;
      Bounds world;
      if (!mesh->bounds.IsEmpty()) {
        const Bounds& local = mesh->bounds;
        for (int corner = 0; corner < 8; ++corner) {
          const Vector3 p{(corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                          (corner & 4) ? local.max.z : local.min.z};
          world.Encapsulate(Vector3(model * Vector4(p, 1.0f)));
        }
      }
      const float depth = world.IsEmpty() ? 0.0f : glm::dot(world.Center() - eye, forward);
      for (std::size_t slot = 0; slot < gpu.submeshes.size(); ++slot) {
        const auto& range = gpu.submeshes[slot];
        if (range.count == 0) continue;
        // A slot past the materials takes the last one; the cut faces' slot without a material
        // of its own gets the inside colour.
        const Material* material = nullptr;
        if (slot < renderer->materials.size()) {
          material = renderer->materials[slot].Get();
        } else if (static_cast<int>(slot) != mesh->capSubmesh && !renderer->materials.empty()) {
          material = renderer->materials.back().Get();
        }
        const Color color = material != nullptr ? material->GetColor("_Color")
                                                : (static_cast<int>(slot) == mesh->capSubmesh ? kCapColor : Color{1, 1, 1, 1});
        DrawUniforms uniforms{};
        std::memcpy(uniforms.model, glm::value_ptr(model), sizeof uniforms.model);
        std::memcpy(uniforms.normal, glm::value_ptr(normalMatrix), sizeof uniforms.normal);
        const float rgba[4] = {color.r, color.g, color.b, color.a};
        std::memcpy(uniforms.color, rgba, sizeof rgba);
        const std::size_t at = s.drawData.size();
        s.drawData.resize(at + s.drawStride);
        std::memcpy(s.drawData.data() + at, &uniforms, sizeof uniforms);
        DrawItem item;
        item.mesh = &gpu;
        item.offset = range.offset;
        item.count = range.count;
        item.texture = s.TextureOf(material != nullptr ? material->GetTexture("_MainTex") : nullptr);
        item.closed = gpu.closed;
        item.mirrored = mirrored;
        item.depth = depth;
        item.slice = static_cast<std::uint32_t>(at / s.drawStride);
        s.items.push_back(item);
      }
      // A blob shadow under each caster standing above the ground.
      if (!renderer->castShadows || world.IsEmpty()) continue;
      const float lift = world.min.y - kGroundY;
      if (lift < -0.01f || world.max.y - kGroundY < 0.05f) continue;  // in or flat on the ground
      const float fade = 1.0f / (1.0f + lift * 0.6f);
      s.Shadow({world.Center().x, kGroundY, world.Center().z},
               {world.Size().x * 0.6f + 0.05f, world.Size().z * 0.6f + 0.05f}, 0.45f * fade);
    }

    // Plain before textured (one program change), each near to far, so hidden pixels fail the
    // depth test before they are shaded; the ground, textured and far, comes last.
    std::sort(s.items.begin(), s.items.end(), [](const DrawItem& a, const DrawItem& b) {
      if ((a.texture != 0) != (b.texture != 0)) return a.texture == 0;
      if (a.closed != b.closed) return a.closed;
      return a.depth < b.depth;
    });
    if (!s.drawData.empty()) {
      glBindBuffer(GL_UNIFORM_BUFFER, s.drawBuffer);
      if (s.drawData.size() > s.drawCapacity) {
        s.drawCapacity = std::max(s.drawData.size(), s.drawCapacity * 2);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(s.drawCapacity), nullptr, GL_DYNAMIC_DRAW);
      }
      glBufferSubData(GL_UNIFORM_BUFFER, 0, static_cast<GLsizeiptr>(s.drawData.size()), s.drawData.data());
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
    GLuint program = 0, texture = 0;
    const GpuMesh* bound = nullptr;
    int cull = -1, front = -1;
    for (const DrawItem& item : s.items) {
      const GLuint wanted = s.meshPrograms[item.texture != 0 ? 1 : 0][item.closed ? 0 : 1];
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
      glBindBufferRange(GL_UNIFORM_BUFFER, kDrawBinding, s.drawBuffer, static_cast<GLintptr>(item.slice * s.drawStride),
                        sizeof(DrawUniforms));
      glDrawElements(GL_TRIANGLES, item.count, GL_UNSIGNED_INT,
                     reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.offset) * sizeof(std::uint32_t)));
      ++_stats.drawCalls;
      _stats.triangles += static_cast<std::size_t>(item.count / 3);
    }
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CW);

    // Particle bursts: squares of the burst's colour facing the camera, shrinking as they fall;
    // then each trail's ribbon. Blended with the shadows in one draw, over the opaque world.
    const double now = Time::GameTime();
    for (const ParticleBurst* burst : s.bursts) {
      const auto age = static_cast<float>(burst->Age());
      const float size = burst->ParticleSize(age);
      if (size <= 0.0f) continue;
      const Vector3 origin = burst->GetTransform().Position();
      for (int i = 0; i < burst->count; ++i) s.Billboard(burst->ParticlePosition(i, age, origin), size, right, up, burst->color);
    }
    for (const TrailRibbon* ribbon : s.ribbons) s.Ribbon(*ribbon, eye, now);
    if (!s.effects.empty()) {
      glUseProgram(s.effectProgram);
      glBindVertexArray(s.effectVao);
      glBindBuffer(GL_ARRAY_BUFFER, s.effectBuffer);
      glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(s.effects.size() * sizeof(EffectVertex)), s.effects.data());
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(-1.0f, -1.0f);
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.effects.size()));
      ++_stats.drawCalls;
      _stats.triangles += s.effects.size() / 3;
      glDisable(GL_POLYGON_OFFSET_FILL);
      glDepthMask(GL_TRUE);
    }
  }

  // The interface, canvas by canvas, elements in their draw order.
  s.quads.clear();
  s.batches.clear();
  for (Canvas* canvas : s.canvases) {
    const float scale = canvas->ScaleFactor();
    for (RectTransform* element : canvas->DrawList()) {
      if (const Engine::Image* image = element->GetComponent<Engine::Image>(); image != nullptr && image->IsActiveAndEnabled()) {
        s.Quad(s.Image(_assetRoot, image->texture), element->LaidOutScreenRect(), {0, 1, 1, 0}, image->color);
      }
      if (const TextLabel* label = element->GetComponent<TextLabel>(); label != nullptr && label->IsActiveAndEnabled()) {
        for (const TextLabel::Glyph& glyph : label->Glyphs()) {
          s.Text(glyph.font, glyph.character, glyph.position, glyph.size, scale, glyph.color);
        }
      }
    }
  }
  if (overlay.paused) {
    s.Quad(0, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {}, Color{0.0f, 0.0f, 0.0f, 0.45f});
    const Font* font = Font::Find(Font::DefaultName);
    const float size = static_cast<float>(std::min(width, height)) * 0.12f;
    if (font != nullptr) {
      constexpr std::string_view text = "Paused";
      float textWidth = 0.0f;
      for (char c : text) textWidth += font->Advance(static_cast<char32_t>(c), size);
      Vector2 pen{(static_cast<float>(width) - textWidth) * 0.5f, static_cast<float>(height) * 0.5f - size * 0.35f};
      char32_t previous = 0;
      for (char c : text) {
        if (previous != 0) pen.x += font->Kerning(previous, static_cast<char32_t>(c), size);
        s.Text(font, static_cast<char32_t>(c), pen, size, 1.0f, Color{1, 1, 1, 1});
        pen.x += font->Advance(static_cast<char32_t>(c), size);
        previous = static_cast<char32_t>(c);
      }
    }
  }
  if (!s.quads.empty()) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    s.DrawInterface(width, height, _stats);
  }
  glBindVertexArray(0);
  _stats.firstUses = s.firstUses + _stats.meshesUploaded;
}

void Renderer::Finish() const { glFinish(); }

void Renderer::ReadPixels(int width, int height, std::vector<std::uint8_t>& rgba) const {
  rgba.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  std::vector<std::uint8_t> rows(rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y) {
    std::copy_n(rows.data() + static_cast<std::size_t>(height - 1 - y) * stride, stride,
                rgba.data() + static_cast<std::size_t>(y) * stride);
  }
}

}  // namespace Engine
