#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace Engine::RenderDetail {

// The two shading-language dialects: GLSL 3.30 for a desktop OpenGL 3.3 core context, GLSL ES
// 3.00 for an OpenGL ES 3.0 (WebGL 2) one. Every shader has one body that both accept; only the
// prologue ahead of it differs.
enum class ShaderDialect { Desktop, Es };

// The dialect the current context runs.
ShaderDialect CurrentDialect();
const char* ShaderPrologue(ShaderDialect dialect);

// Every program the renderer links: a variant is a body with its defines.
enum ShaderProgramId : int {
  kMeshProgram,                // lit, untextured, culled (closed meshes)
  kMeshTwoSidedProgram,        // lit on both faces (open meshes)
  kMeshTexturedProgram,
  kMeshTexturedTwoSidedProgram,
  kEffectProgram,              // shadows, particles and ribbons, coloured per vertex
  kInterfaceProgram,           // images and text
  kInterfacePlainProgram,      // panels of one colour, sampling nothing
  kShaderProgramCount
};

// The mesh program for a draw.
constexpr ShaderProgramId MeshProgram(bool textured, bool twoSided) {
  return static_cast<ShaderProgramId>(kMeshProgram + (textured ? 2 : 0) + (twoSided ? 1 : 0));
}

// Where the uniform blocks are bound: the frame's once, each mesh draw's slice of the draw buffer.
enum UniformBinding : std::uint32_t { kDrawBinding = 0, kFrameBinding = 1 };

enum class ShaderStage { Vertex, Fragment };

// The pieces of one stage's source in the order they are given to the compiler: the dialect's
// prologue, the program's defines, the blocks the stage shares with others, the body.
std::array<const char*, 4> ShaderSourceParts(ShaderDialect dialect, ShaderProgramId program, ShaderStage stage);
const char* ShaderProgramName(ShaderProgramId program);

// Compiles and links a program in the current context, its uniform blocks bound; 0 with `error`
// saying why when the driver refuses it.
std::uint32_t BuildShaderProgram(ShaderDialect dialect, ShaderProgramId program, std::string& error);
void DeleteShaderProgram(std::uint32_t program);

}  // namespace Engine::RenderDetail
