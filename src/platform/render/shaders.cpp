#include "platform/render/shaders.h"

#include "platform/render/gl.h"

namespace Engine::RenderDetail {
namespace {

// Each body below is accepted by both dialects: no implicit int-to-float conversions, one
// fragment output, locations and std140 blocks only. ES needs a default float precision in the
// fragment stage, which its prologue gives.
constexpr const char* kDesktopPrologue = "#version 330 core\n";
constexpr const char* kEsPrologue = "#version 300 es\nprecision highp float;\nprecision highp int;\n";

// What every world shader reads once a frame.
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
// Each mesh draw reads its own slice of one buffer written once a frame.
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

struct ProgramSource {
  const char* name;
  const char* defines;      // ahead of both stages
  const char* vertexBlock;  // ahead of the vertex body only
  const char* vertex;
  const char* fragment;
};

constexpr ProgramSource kPrograms[kShaderProgramCount] = {
    {"mesh", "#define TEXTURED 0\n#define TWO_SIDED 0\n", kFrameBlock, kMeshVertex, kMeshFragment},
    {"two-sided mesh", "#define TEXTURED 0\n#define TWO_SIDED 1\n", kFrameBlock, kMeshVertex, kMeshFragment},
    {"textured mesh", "#define TEXTURED 1\n#define TWO_SIDED 0\n", kFrameBlock, kMeshVertex, kMeshFragment},
    {"textured two-sided mesh", "#define TEXTURED 1\n#define TWO_SIDED 1\n", kFrameBlock, kMeshVertex, kMeshFragment},
    {"effect", "", kFrameBlock, kEffectVertex, kEffectFragment},
    {"interface", "#define PLAIN 0\n", "", kInterfaceVertex, kInterfaceFragment},
    {"plain interface", "#define PLAIN 1\n", "", kInterfaceVertex, kInterfaceFragment},
};

GLuint Compile(GLenum kind, const std::array<const char*, 4>& parts, std::string& error) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, static_cast<GLsizei>(parts.size()), parts.data(), nullptr);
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

}  // namespace

ShaderDialect CurrentDialect() { return Gl::IsDesktopGl() ? ShaderDialect::Desktop : ShaderDialect::Es; }

const char* ShaderPrologue(ShaderDialect dialect) {
  return dialect == ShaderDialect::Desktop ? kDesktopPrologue : kEsPrologue;
}

const char* ShaderProgramName(ShaderProgramId program) { return kPrograms[program].name; }

std::array<const char*, 4> ShaderSourceParts(ShaderDialect dialect, ShaderProgramId program, ShaderStage stage) {
  const ProgramSource& source = kPrograms[program];
  if (stage == ShaderStage::Vertex) return {ShaderPrologue(dialect), source.defines, source.vertexBlock, source.vertex};
  return {ShaderPrologue(dialect), source.defines, "", source.fragment};
}

std::uint32_t BuildShaderProgram(ShaderDialect dialect, ShaderProgramId id, std::string& error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, ShaderSourceParts(dialect, id, ShaderStage::Vertex), error);
  if (vs == 0) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, ShaderSourceParts(dialect, id, ShaderStage::Fragment), error);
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

void DeleteShaderProgram(std::uint32_t program) { glDeleteProgram(program); }

}  // namespace Engine::RenderDetail
