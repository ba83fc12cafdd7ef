#pragma once

// The OpenGL entry points: libepoxy on the desktop, WebGL 2 through OpenGL ES 3.0 in the browser.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

namespace Engine::Gl {
inline bool IsDesktopGl() { return false; }
inline int Version() { return 30; }
}  // namespace Engine::Gl
#else
#include <epoxy/gl.h>

namespace Engine::Gl {
inline bool IsDesktopGl() { return epoxy_is_desktop_gl(); }
inline int Version() { return epoxy_gl_version(); }
}  // namespace Engine::Gl
#endif
