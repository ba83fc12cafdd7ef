#include "platform/render/shaders.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/media/camera.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/render/renderer.h"
#include "support/virtual_display.h"
#include "support/window_leaks.h"

namespace Engine {
namespace {

using RenderDetail::ShaderDialect;

constexpr int kSize = 64;

// A hidden window on the virtual display whose context is the one asked for, current while it
// lives.
class GlContext {
public:
  GlContext(int profile, int major, int minor) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    _window = SDL_CreateWindow("shaders", 0, 0, kSize, kSize, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (_window != nullptr) _context = SDL_GL_CreateContext(_window);
    if (_context != nullptr) SDL_GL_MakeCurrent(_window, _context);
  }
  ~GlContext() {
    if (_context != nullptr) SDL_GL_DeleteContext(_context);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  explicit operator bool() const { return _context != nullptr; }

private:
  SDL_Window* _window = nullptr;
  SDL_GLContext _context = nullptr;
};

// Every shader is one body behind a prologue of its dialect: each program compiles and links in a
// desktop OpenGL 3.3 core context with one and in an OpenGL ES 3.0 context with the other (Mesa's
// ES compiler holds the bodies to what GLSL ES 3.00 accepts), and the renderer draws with them.
TEST(ShaderDialects, EveryProgramBuildsAndDrawsInEitherContext) {
  TestSupport::WindowLeaksIgnored leaks;
  TestSupport::VirtualDisplay display;
  ASSERT_FALSE(display.Display().empty()) << display.Error();
  setenv("DISPLAY", display.Display().c_str(), 1);
  const struct {
    const char* name;
    int profile, major, minor;
    ShaderDialect dialect;
    const char* firstLine;
  } cases[] = {
      {"OpenGL 3.3 core", SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, ShaderDialect::Desktop, "#version 330 core\n"},
      {"OpenGL ES 3.0", SDL_GL_CONTEXT_PROFILE_ES, 3, 0, ShaderDialect::Es, "#version 300 es\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GlContext context(c.profile, c.major, c.minor);
    ASSERT_TRUE(context) << SDL_GetError();
    ASSERT_EQ(RenderDetail::CurrentDialect(), c.dialect);
    EXPECT_EQ(std::string(RenderDetail::ShaderPrologue(c.dialect)).rfind(c.firstLine, 0), 0u);
    for (int i = 0; i < RenderDetail::kShaderProgramCount; ++i) {
      const auto program = static_cast<RenderDetail::ShaderProgramId>(i);
      std::string error;
      const std::uint32_t id = RenderDetail::BuildShaderProgram(c.dialect, program, error);
      EXPECT_NE(id, 0u) << RenderDetail::ShaderProgramName(program) << ": " << error;
      if (id != 0) RenderDetail::DeleteShaderProgram(id);
    }

    // A red box straight ahead of the camera covers the middle of the picture.
    std::string error;
    std::unique_ptr<Renderer> renderer = Renderer::Create(error);
    ASSERT_TRUE(renderer) << error;
    {
      Runtime runtime;
      Scene& scene = runtime.Scenes().CreateScene("Test");
      SceneObject& eye = scene.CreateObject("Camera");
      eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
      eye.AddComponent<Camera>();
      Material paint("Paint");
      paint.SetColor("_Color", {1.0f, 0.0f, 0.0f, 1.0f});
      SceneObject& box = scene.CreateObject("Box");
      box.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(MakeBox()));
      box.AddComponent<MeshRenderer>().materials = {&paint};
      renderer->Render(runtime.Scenes(), kSize, kSize, {});
      std::vector<std::uint8_t> pixels;
      renderer->ReadPixels(kSize, kSize, pixels);
      const std::uint8_t* middle = &pixels[(static_cast<std::size_t>(kSize / 2) * kSize + kSize / 2) * 4];
      EXPECT_TRUE(middle[0] > 80 && middle[1] < 40 && middle[2] < 40)
          << int(middle[0]) << " " << int(middle[1]) << " " << int(middle[2]);
      renderer.reset();
    }
  }
}

}  // namespace
}  // namespace Engine
