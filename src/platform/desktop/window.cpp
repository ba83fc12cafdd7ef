#include "platform/desktop/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/desktop/frame_pacer.h"
#ifdef __EMSCRIPTEN__
#include "platform/desktop/browser_page.h"
#endif
#include "platform/input/input.h"
#include "platform/ui/screen.h"

namespace Engine {

struct Window::Handles {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
};

namespace {

// Mesa's software rasteriser splits each frame over a thread per core and waits for the slowest;
// on a busy machine one late thread costs the frame several milliseconds. A frame of up to about
// a desktop screen is drawn with a steadier frame time on the calling thread alone, so unless the
// player says otherwise (LP_NUM_THREADS) the driver is asked for that. Hardware drivers ignore it.
void PreferSteadySoftwareFrames(int width, int height) {
  constexpr long kInlinePixels = 1280L * 1024L;
  if (static_cast<long>(width) * height <= kInlinePixels) setenv("LP_NUM_THREADS", "0", 0);
}

std::string SdlError() {
  const char* text = SDL_GetError();
  return text != nullptr && *text != '\0' ? text : "no reason given";
}

}  // namespace

Window::Window(const WindowOptions& options) : _options(options), _handles(std::make_unique<Handles>()) {
  constexpr std::size_t kTouches = 10;
  _touchFingers.reserve(kTouches);
  _fingers.reserve(4 * kTouches);
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, WindowFailure& failure, std::string& error) {
  failure = WindowFailure::None;
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  [[maybe_unused]] const auto set = [](const char* name) {
    const char* value = SDL_getenv(name);
    return value != nullptr && *value != '\0';
  };
#ifdef __EMSCRIPTEN__
  // The page's canvas is the display.
  const bool hasDisplay = true;
#else
  const bool hasDisplay = set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER");
#endif
  if (!hasDisplay) {
    failure = WindowFailure::NoDisplay;
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    failure = WindowFailure::NoDisplay;
    error = "no display to open a window on (" + SdlError() + ")";
    return nullptr;
  }
  // Without a display SDL falls back to drawing off screen, where nobody could see or close the
  // window; that only counts as a display when asked for by name.
  const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && (asked == nullptr || driver != asked)) {
    SDL_Quit();
    failure = WindowFailure::NoDisplay;
    error = "no display to open a window on (only an off-screen video driver)";
    return nullptr;
  }
  std::unique_ptr<Window> window(new Window(options));
  SDL_DisplayMode desktop{};
  if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
    PreferSteadySoftwareFrames(desktop.w, desktop.h);
  } else {
    PreferSteadySoftwareFrames(options.width, options.height);
  }
#ifdef __EMSCRIPTEN__
  // WebGL 2, which is OpenGL ES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->_handles->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              options.width, options.height, flags);
  if (window->_handles->window == nullptr) {
    // A window that cannot be made at all with an OpenGL flag is, in practice, a missing GL.
    const std::string reason = SdlError();
    const bool noGl = reason.find("GL") != std::string::npos || reason.find("GLX") != std::string::npos;
    failure = noGl ? WindowFailure::NoOpenGL : WindowFailure::NoDisplay;
    error = noGl ? "no OpenGL 3.3 core context available (" + reason + ")"
                 : "could not open a window (" + reason + ")";
    return nullptr;
  }
  window->_handles->context = SDL_GL_CreateContext(window->_handles->window);
  if (window->_handles->context == nullptr) {
    failure = WindowFailure::NoOpenGL;
    error = "no OpenGL 3.3 core context available (" + SdlError() + ")";
    return nullptr;
  }
  SDL_GL_MakeCurrent(window->_handles->window, window->_handles->context);
#ifdef __EMSCRIPTEN__
  // The browser paces frames itself: the frame loop runs on its animation frames.
  window->_vsync = options.paced;
#else
  window->_vsync = options.paced && SDL_GL_SetSwapInterval(1) == 0;
  if (!options.paced) SDL_GL_SetSwapInterval(0);
#endif
  window->_fullscreen = options.fullscreen;
  window->_windowedWidth = options.width;
  window->_windowedHeight = options.height;
  window->UpdateMetrics(false);
  window->_lastPresent = Now();
  return window;
}

Window::~Window() {
  if (_handles->context != nullptr) SDL_GL_DeleteContext(_handles->context);
  if (_handles->window != nullptr) SDL_DestroyWindow(_handles->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
}

double Window::Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void Window::UpdateMetrics(bool tellScreen) {
  SDL_GetWindowSize(_handles->window, &_metrics.width, &_metrics.height);
  SDL_GL_GetDrawableSize(_handles->window, &_metrics.drawableWidth, &_metrics.drawableHeight);
  _minimised = (SDL_GetWindowFlags(_handles->window) & SDL_WINDOW_MINIMIZED) != 0;
  if (tellScreen && _metrics.drawableWidth > 0 && _metrics.drawableHeight > 0) {
    Screen::SetSize(_metrics.drawableWidth, _metrics.drawableHeight);
#ifdef __EMSCRIPTEN__
    // A phone's page reports its notch and rounded corners as CSS insets.
    if (const std::optional<Rect> safe = Browser::SafeArea(_metrics)) {
      Screen::SetSafeArea(*safe);
      return;
    }
#endif
    // A desktop window has no notch: the whole drawable is safe.
    Screen::ClearSafeArea();
  }
}

bool Window::Hidden() const { return _minimised || _metrics.drawableWidth <= 0 || _metrics.drawableHeight <= 0; }

void Window::SetFullscreen(bool fullscreen) {
  if (fullscreen == _fullscreen) return;
  if (fullscreen) SDL_GetWindowSize(_handles->window, &_windowedWidth, &_windowedHeight);
  if (SDL_SetWindowFullscreen(_handles->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) {
    _fullscreen = fullscreen;
    // Without a window manager to do it, the window keeps the screen's size on the way back.
    if (!fullscreen && _windowedWidth > 0) SDL_SetWindowSize(_handles->window, _windowedWidth, _windowedHeight);
  }
  UpdateMetrics(true);
}

int Window::TouchFinger(std::int64_t touchId, std::int64_t fingerId, bool create) {
  for (const TouchSlot& slot : _touchFingers) {
    if (slot.touchId == touchId && slot.fingerId == fingerId) return slot.finger;
  }
  if (!create) return -1;
  const int finger = _nextTouchFinger++;
  _touchFingers.push_back({touchId, fingerId, finger});
  return finger;
}

void Window::SetPaused(bool paused) {
  _paused = paused;
  if (paused) _fingers.clear();  // what the game has not had yet stays out of the pause
}

void Window::AddFinger(Phase phase, int finger, Vector2 position) {
  // A paused or minimised game runs no frames, so what came now would reach it late, all at once.
  if (_fed && !_paused && !Hidden()) _fingers.push_back({phase, finger, position});
}

Disposable Window::FeedInput(Input& input) {
  _fed = true;
  _fingers.clear();
  Disposable feed = input.AddFeed([this, &input] {
    for (const Finger& f : _fingers) {
      switch (f.phase) {
        case Phase::Down: input.QueueFingerDown(f.position, f.finger); break;
        case Phase::Move: input.QueueFingerMove(f.position, f.finger); break;
        case Phase::Up: input.QueueFingerUp(f.position, f.finger); break;
      }
    }
    _fingers.clear();
  });
  return Disposable::FromAction([this, feed] {
    feed.Dispose();
    _fed = false;
    _fingers.clear();
  });
}

void Window::PollEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        _quit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!_paused && !(_pauseHandler && _pauseHandler(PauseRequest::FocusLost))) SetPaused(true);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            _quit = true;
            break;
          default:
            break;
        }
        UpdateMetrics(true);
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat != 0) break;
        if (event.key.keysym.sym == SDLK_ESCAPE) {
          if (_paused) {
            SetPaused(false);
          } else if (!(_pauseHandler && _pauseHandler(PauseRequest::Escape))) {
            SetPaused(true);
          }
        }
        if (event.key.keysym.sym == SDLK_F11) SetFullscreen(!_fullscreen);
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        if (_paused) {
          // A click on a paused window resumes it and is not a touch of the game.
          _paused = false;
          break;
        }
        _mouseDown = true;
        AddFinger(Phase::Down, 0,
                  MouseToScreen(_metrics, static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        AddFinger(Phase::Move, 0,
                  MouseToScreen(_metrics, static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
        _mouseDown = false;
        AddFinger(Phase::Up, 0,
                  MouseToScreen(_metrics, static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
        break;
      case SDL_FINGERDOWN: {
#ifdef __EMSCRIPTEN__
        // A phone has no Esc: a touch on the paused page resumes it, as a click does, and is
        // not a touch of the game.
        if (_paused) {
          _paused = false;
          break;
        }
#endif
        if (_paused) break;
        const int finger = TouchFinger(event.tfinger.touchId, event.tfinger.fingerId, true);
        AddFinger(Phase::Down, finger, TouchToScreen(_metrics, event.tfinger.x, event.tfinger.y));
        break;
      }
      case SDL_FINGERMOTION: {
        const int finger = TouchFinger(event.tfinger.touchId, event.tfinger.fingerId, false);
        if (finger < 0) break;
        AddFinger(Phase::Move, finger, TouchToScreen(_metrics, event.tfinger.x, event.tfinger.y));
        break;
      }
      case SDL_FINGERUP: {
        const int finger = TouchFinger(event.tfinger.touchId, event.tfinger.fingerId, false);
        if (finger < 0) break;
        std::erase_if(_touchFingers, [&](const TouchSlot& slot) {
          return slot.touchId == event.tfinger.touchId && slot.fingerId == event.tfinger.fingerId;
        });
        if (_touchFingers.empty()) _nextTouchFinger = 1;
        AddFinger(Phase::Up, finger, TouchToScreen(_metrics, event.tfinger.x, event.tfinger.y));
        break;
      }
      default:
        break;
    }
  }
}

void Window::WaitForEvent(int timeoutMilliseconds) {
#ifdef __EMSCRIPTEN__
  // A page must never block: the browser calls again on its next animation frame.
  static_cast<void>(timeoutMilliseconds);
#else
  SDL_WaitEventTimeout(nullptr, timeoutMilliseconds);
#endif
}

void Window::Present() {
  {
      SDL_GL_SwapWindow(_handles->window);
  }
#ifdef __EMSCRIPTEN__
  return;  // the browser shows the frame when the animation frame's callback returns
#endif
  if (!_options.paced) return;
  // Where the display does not hold the swap back (no vsync, or a virtual display that only
  // claims it), the limiter keeps to one frame per step rather than spinning.
  const double due = _lastPresent + FramePacer::DefaultStep;
  double now = Now();
  if (now < due) {
    std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
    now = Now();
  }
  // Behind by more than a frame: start counting from now rather than hurrying.
  _lastPresent = now - due > FramePacer::DefaultStep ? now : std::max(due, now - FramePacer::DefaultStep);
}

}  // namespace Engine
