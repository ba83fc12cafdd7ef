#include "platform/render/renderer.h"

#include <epoxy/gl.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/mesh/texture.h"
#include "platform/render/particle_burst.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"

namespace Engine {
namespace {

constexpr const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
void main() {
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

constexpr const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uToLight), 0.0);
  vec4 base = texture(uTexture, vUv) * uColor;
  fragColor = vec4(base.rgb * (uAmbient + uLightColor * diffuse), base.a);
}
)";

// A unit disc on the ground, darkest in the middle.
constexpr const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec2 uRadius;
out vec2 vCorner;
void main() {
  vCorner = aCorner;
  gl_Position = uViewProjection * vec4(uCenter + vec3(aCorner.x * uRadius.x, 0.0, aCorner.y * uRadius.y), 1.0);
}
)";

constexpr const char* kShadowFragment = R"(#version 330 core
in vec2 vCorner;
uniform float uStrength;
out vec4 fragColor;
void main() {
  float r = length(vCorner);
  fragColor = vec4(0.0, 0.0, 0.0, uStrength * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

constexpr const char* kInterfaceVertex = R"(#version 330 core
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

constexpr const char* kInterfaceFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uGlyphs;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTexture, vUv);
  fragColor = uGlyphs == 1 ? vec4(vColor.rgb, vColor.a * t.r) : t * vColor;
}
)";

constexpr Color kBackground{0.53f, 0.72f, 0.86f, 1.0f};
constexpr Color kCapColor{0.93f, 0.86f, 0.72f, 1.0f};
constexpr float kGroundY = 0.0f;
constexpr float kGlyphEm = 48.0f;     // the em size glyphs are rasterised at
constexpr int kAtlasSize = 1024;

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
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

GLuint Link(const char* vertex, const char* fragment, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (vs == 0) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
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
  float x, y, u, v, r, g, b, a;
};

GLuint MakeTexture(int width, int height, const void* rgba) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D, id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return id;
}

}  // namespace

struct Renderer::State {
  GLuint meshProgram = 0, shadowProgram = 0, interfaceProgram = 0;
  GLint uModel = -1, uViewProjection = -1, uNormalMatrix = -1, uColor = -1, uToLight = -1, uLightColor = -1,
        uAmbient = -1;
  GLint uShadowViewProjection = -1, uShadowCenter = -1, uShadowRadius = -1, uShadowStrength = -1;
  GLint uScreen = -1, uGlyphs = -1;
  GLuint white = 0;
  GLuint magenta = 0;
  GLuint shadowVao = 0, shadowBuffer = 0;
  GLuint interfaceVao = 0, interfaceBuffer = 0;
  std::size_t interfaceCapacity = 0;
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Texture*, GpuTexture> textures;
  std::unordered_map<std::string, GLuint> images;  // interface images by file name
  std::unordered_map<const Font*, GlyphAtlas> atlases;
  std::vector<InterfaceVertex> quads;
  GLuint batchTexture = 0;
  int batchGlyphs = 0;
  std::vector<MeshRenderer*> renderers;
  std::vector<Canvas*> canvases;
  std::vector<ParticleBurst*> bursts;
  std::shared_ptr<const Mesh> particle = std::make_shared<const Mesh>(MakeBox(Vector3(1.0f)));
  std::int64_t frames = 0;
  int firstUses = 0;  // of this frame, besides meshes

  // Every live mesh renderer and canvas below an object, in lookup order, into kept buffers.
  void Collect(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return;
    for (const auto& component : object.Components()) {
      if (auto* renderer = dynamic_cast<MeshRenderer*>(component.get()); renderer != nullptr) {
        if (renderer->IsActiveAndEnabled()) renderers.push_back(renderer);
      } else if (auto* canvas = dynamic_cast<Canvas*>(component.get()); canvas != nullptr) {
        if (canvas->IsActiveAndEnabled()) canvases.push_back(canvas);
      } else if (auto* burst = dynamic_cast<ParticleBurst*>(component.get()); burst != nullptr) {
        if (burst->IsActiveAndEnabled() && burst->Playing()) bursts.push_back(burst);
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
    for (auto& [name, id] : images) glDeleteTextures(1, &id);
    for (auto& [font, atlas] : atlases) glDeleteTextures(1, &atlas.texture);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &magenta);
    glDeleteVertexArrays(1, &shadowVao);
    glDeleteBuffers(1, &shadowBuffer);
    glDeleteVertexArrays(1, &interfaceVao);
    glDeleteBuffers(1, &interfaceBuffer);
    glDeleteProgram(meshProgram);
    glDeleteProgram(shadowProgram);
    glDeleteProgram(interfaceProgram);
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
    std::vector<float> data;
    data.reserve(mesh->positions.size() * 8);
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      const Vector3 p = mesh->positions[i];
      const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vector3(0.0f, 1.0f, 0.0f);
      const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2(0.0f);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    std::vector<std::uint32_t> indices;
    gpu.submeshes.clear();
    for (const auto& submesh : mesh->submeshes) {
      gpu.submeshes.push_back({static_cast<GLsizei>(indices.size()), static_cast<GLsizei>(submesh.size())});
      indices.insert(indices.end(), submesh.begin(), submesh.end());
    }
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
    if (!texture) return white;
    GpuTexture& gpu = textures[texture.get()];
    if (gpu.id != 0 && gpu.owner.lock() == texture) return gpu.id;
    if (gpu.id != 0) glDeleteTextures(1, &gpu.id);
    gpu.owner = texture;
    ++firstUses;
    gpu.id = MakeTexture(texture->Width(), texture->Height(), texture->Pixels().data());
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

  GLuint Image(const std::filesystem::path& root, const std::string& name) {
    if (name.empty()) return white;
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

  void Flush(RenderStats& stats) {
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
    glBindTexture(GL_TEXTURE_2D, batchTexture);
    glUniform1i(uGlyphs, batchGlyphs);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(quads.size()));
    ++stats.drawCalls;
    stats.triangles += quads.size() / 3;
    quads.clear();
  }

  void Quad(GLuint texture, int glyphs, const Rect& rect, Vector4 uv, const Color& color, RenderStats& stats) {
    if (texture != batchTexture || glyphs != batchGlyphs) {
      Flush(stats);
      batchTexture = texture;
      batchGlyphs = glyphs;
    }
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    // uv: (u0, v at the bottom edge, u1, v at the top edge)
    const InterfaceVertex a{x0, y0, uv.x, uv.y, color.r, color.g, color.b, color.a};
    const InterfaceVertex b{x1, y0, uv.z, uv.y, color.r, color.g, color.b, color.a};
    const InterfaceVertex c{x1, y1, uv.z, uv.w, color.r, color.g, color.b, color.a};
    const InterfaceVertex d{x0, y1, uv.x, uv.w, color.r, color.g, color.b, color.a};
    quads.insert(quads.end(), {a, b, c, a, c, d});
  }

  // Glyphs placed with the label's own layout: pen positions in canvas units, times the scale.
  void Text(const Font* font, char32_t character, Vector2 pen, float size, float scale, const Color& color,
            RenderStats& stats) {
    GlyphAtlas* atlas = AtlasOf(font);
    if (atlas == nullptr) return;
    const Glyph& glyph = GlyphOf(*atlas, character);
    if (!glyph.present) return;
    const float k = size / kGlyphEm * scale;
    const Rect rect{pen.x * scale + glyph.x0 * k, pen.y * scale + glyph.y0 * k, (glyph.x1 - glyph.x0) * k,
                    (glyph.y1 - glyph.y0) * k};
    Quad(atlas->texture, 1, rect, {glyph.u0, glyph.v1, glyph.u1, glyph.v0}, color, stats);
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
  s.meshProgram = Link(kMeshVertex, kMeshFragment, error);
  s.shadowProgram = s.meshProgram != 0 ? Link(kShadowVertex, kShadowFragment, error) : 0;
  s.interfaceProgram = s.shadowProgram != 0 ? Link(kInterfaceVertex, kInterfaceFragment, error) : 0;
  if (s.interfaceProgram == 0) return nullptr;
  s.uModel = glGetUniformLocation(s.meshProgram, "uModel");
  s.uViewProjection = glGetUniformLocation(s.meshProgram, "uViewProjection");
  s.uNormalMatrix = glGetUniformLocation(s.meshProgram, "uNormalMatrix");
  s.uColor = glGetUniformLocation(s.meshProgram, "uColor");
  s.uToLight = glGetUniformLocation(s.meshProgram, "uToLight");
  s.uLightColor = glGetUniformLocation(s.meshProgram, "uLightColor");
  s.uAmbient = glGetUniformLocation(s.meshProgram, "uAmbient");
  s.uShadowViewProjection = glGetUniformLocation(s.shadowProgram, "uViewProjection");
  s.uShadowCenter = glGetUniformLocation(s.shadowProgram, "uCenter");
  s.uShadowRadius = glGetUniformLocation(s.shadowProgram, "uRadius");
  s.uShadowStrength = glGetUniformLocation(s.shadowProgram, "uStrength");
  s.uScreen = glGetUniformLocation(s.interfaceProgram, "uScreen");
  s.uGlyphs = glGetUniformLocation(s.interfaceProgram, "uGlyphs");

  const std::array<std::uint8_t, 4> white{255, 255, 255, 255};
  const std::array<std::uint8_t, 4> magenta{255, 0, 255, 255};
  s.white = MakeTexture(1, 1, white.data());
  s.magenta = MakeTexture(1, 1, magenta.data());

  const std::array<float, 12> corners{-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glGenVertexArrays(1, &s.shadowVao);
  glGenBuffers(1, &s.shadowBuffer);
  glBindVertexArray(s.shadowVao);
  glBindBuffer(GL_ARRAY_BUFFER, s.shadowBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);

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
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(4 * sizeof(float)));
  glBindVertexArray(0);
  s.quads.reserve(6 * 512);
  s.renderers.reserve(256);
  s.canvases.reserve(16);
  s.bursts.reserve(32);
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
  for (const auto& scene : scenes.LoadedScenes()) {
    for (const auto& root : scene->RootObjects()) s.Collect(*root);
  }
  for (std::size_t i = 1; i < s.canvases.size(); ++i) {
    for (std::size_t j = i; j > 0 && s.canvases[j - 1]->sortOrder > s.canvases[j]->sortOrder; --j) {
      std::swap(s.canvases[j - 1], s.canvases[j]);
    }
  }

  Camera* camera = Camera::Main();
  if (!s.renderers.empty() || !s.bursts.empty()) {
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
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    // Faces wind outward in a left-handed world, which is clockwise on screen.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glUseProgram(s.meshProgram);
    glUniformMatrix4fv(s.uViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    const Vector3 toLight = glm::normalize(Vector3(-0.4f, 1.0f, -0.6f));
    glUniform3f(s.uToLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(s.uLightColor, 0.75f, 0.73f, 0.68f);
    glUniform3f(s.uAmbient, 0.42f, 0.44f, 0.5f);
    glActiveTexture(GL_TEXTURE0);
    for (MeshRenderer* renderer : s.renderers) {
      const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
      if (filter == nullptr || !filter->SharedMeshPointer()) continue;
      const auto& mesh = filter->SharedMeshPointer();
      const GpuMesh& gpu = s.Upload(mesh, _stats);
      const Matrix4 model = renderer->GetTransform().LocalToWorldMatrix();
      const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
      glUniformMatrix4fv(s.uModel, 1, GL_FALSE, glm::value_ptr(model));
      glUniformMatrix3fv(s.uNormalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
      glBindVertexArray(gpu.vao);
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
        Color color = material != nullptr ? material->GetColor("_Color")
                                          : (static_cast<int>(slot) == mesh->capSubmesh ? kCapColor : Color{1, 1, 1, 1});
        glUniform4f(s.uColor, color.r, color.g, color.b, color.a);
        glBindTexture(GL_TEXTURE_2D, s.TextureOf(material != nullptr ? material->GetTexture("_MainTex") : nullptr));
        glDrawElements(GL_TRIANGLES, range.count, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(range.offset) * sizeof(std::uint32_t)));
        ++_stats.drawCalls;
        _stats.triangles += static_cast<std::size_t>(range.count / 3);
      }
    }

    // Particle bursts: small lit cubes of the burst's colour, shrinking as they fall.
    if (!s.bursts.empty()) {
      const GpuMesh& cube = s.Upload(s.particle, _stats);
      glBindVertexArray(cube.vao);
      glBindTexture(GL_TEXTURE_2D, s.white);
      const glm::mat3 identity(1.0f);
      glUniformMatrix3fv(s.uNormalMatrix, 1, GL_FALSE, glm::value_ptr(identity));
      const GLsizei indices = cube.submeshes.empty() ? 0 : cube.submeshes.front().count;
      for (const ParticleBurst* burst : s.bursts) {
        const auto age = static_cast<float>(burst->Age());
        const float size = burst->ParticleSize(age);
        if (size <= 0.0f) continue;
        const Vector3 origin = burst->GetTransform().Position();
        glUniform4f(s.uColor, burst->color.r, burst->color.g, burst->color.b, burst->color.a);
        for (int i = 0; i < burst->count; ++i) {
          const Matrix4 model = glm::scale(glm::translate(Matrix4(1.0f), burst->ParticlePosition(i, age, origin)), Vector3(size));
          glUniformMatrix4fv(s.uModel, 1, GL_FALSE, glm::value_ptr(model));
          glDrawElements(GL_TRIANGLES, indices, GL_UNSIGNED_INT, nullptr);
          ++_stats.drawCalls;
          _stats.triangles += static_cast<std::size_t>(indices / 3);
        }
      }
    }

    // Blob shadows: a soft dark disc on the ground under each caster standing above it.
    glUseProgram(s.shadowProgram);
    glUniformMatrix4fv(s.uShadowViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -1.0f);
    glBindVertexArray(s.shadowVao);
    for (MeshRenderer* renderer : s.renderers) {
      if (!renderer->castShadows) continue;
      const MeshFilter* filter = renderer->GetComponent<MeshFilter>();
      if (filter == nullptr || !filter->SharedMeshPointer() || filter->SharedMeshPointer()->bounds.IsEmpty()) continue;
      const Bounds& local = filter->SharedMeshPointer()->bounds;
      const Matrix4 model = renderer->GetTransform().LocalToWorldMatrix();
      Bounds world;
      for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p{(corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                        (corner & 4) ? local.max.z : local.min.z};
        world.Encapsulate(Vector3(model * Vector4(p, 1.0f)));
      }
      const float lift = world.min.y - kGroundY;
      if (lift < -0.01f || world.max.y - kGroundY < 0.05f) continue;  // in or flat on the ground
      const float fade = 1.0f / (1.0f + lift * 0.6f);
      const Vector3 center{world.Center().x, kGroundY, world.Center().z};
      glUniform3f(s.uShadowCenter, center.x, center.y, center.z);
      glUniform2f(s.uShadowRadius, world.Size().x * 0.6f + 0.05f, world.Size().z * 0.6f + 0.05f);
      glUniform1f(s.uShadowStrength, 0.45f * fade);
      glDrawArrays(GL_TRIANGLES, 0, 6);
      ++_stats.drawCalls;
      _stats.triangles += 2;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
  }

  // The interface, canvas by canvas, elements in their draw order.
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(s.interfaceProgram);
  glUniform2f(s.uScreen, static_cast<float>(width), static_cast<float>(height));
  s.batchTexture = 0;
  s.batchGlyphs = 0;
  {
    for (Canvas* canvas : s.canvases) {
      const float scale = canvas->ScaleFactor();
      for (RectTransform* element : canvas->DrawList()) {
        if (const Engine::Image* image = element->GetComponent<Engine::Image>(); image != nullptr && image->IsActiveAndEnabled()) {
          s.Quad(s.Image(_assetRoot, image->texture), 0, element->LaidOutScreenRect(), {0, 1, 1, 0}, image->color, _stats);
        }
        if (const TextLabel* label = element->GetComponent<TextLabel>(); label != nullptr && label->IsActiveAndEnabled()) {
          for (const TextLabel::Glyph& glyph : label->Glyphs()) {
            s.Text(glyph.font, glyph.character, glyph.position, glyph.size, scale, glyph.color, _stats);
          }
        }
      }
    }
  }
  if (overlay.paused) {
    s.Quad(s.white, 0, Rect{0, 0, static_cast<float>(width), static_cast<float>(height)}, {0, 0, 1, 1},
           Color{0.0f, 0.0f, 0.0f, 0.45f}, _stats);
    const Font* font = Font::Find(Font::DefaultName);
    const float size = static_cast<float>(std::min(width, height)) * 0.12f;
    if (font != nullptr) {
      float textWidth = 0.0f;
      const std::string text = "Paused";
      for (char c : text) textWidth += font->Advance(static_cast<char32_t>(c), size);
      Vector2 pen{(static_cast<float>(width) - textWidth) * 0.5f, static_cast<float>(height) * 0.5f - size * 0.35f};
      char32_t previous = 0;
      for (char c : text) {
        if (previous != 0) pen.x += font->Kerning(previous, static_cast<char32_t>(c), size);
        s.Text(font, static_cast<char32_t>(c), pen, size, 1.0f, Color{1, 1, 1, 1}, _stats);
        pen.x += font->Advance(static_cast<char32_t>(c), size);
        previous = static_cast<char32_t>(c);
      }
    }
  }
  s.Flush(_stats);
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
