#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/math.h"
#include "platform/desktop/pointer.h"

namespace Engine {

class Input;

struct WindowOptions {
  // In window points; the default is a phone's portrait screen at half size.
  int width = 540;
  int height = 960;
  bool fullscreen = false;
  std::string title = "Card Duel";
  // Wait for the display (and, where it does not wait, a frame limiter) after each present.
  // Off for runs that render as fast as they can, such as screenshots.
  bool paced = true;
};

// Why a window could not be opened.
enum class WindowFailure { None, NoDisplay, NoOpenGL };

// The game's window with a current OpenGL 3.3 core context. One at a time, on the main thread.
class Window {
public:
  // Opens it, or gives none with the failure and one line saying what was missing.
  static std::unique_ptr<Window> Open(const WindowOptions& options, WindowFailure& failure, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Reads every waiting event. The window's size goes to the screen with each window event (the
  // size it opened with, Metrics(), is the caller's to give the game); Esc, focus and closing
  // change the flags below; fingers wait for the input feed, unless the window is paused or has
  // none.
  void PollEvents();
  // Makes the window a feed of `input`: each input phase queues there the fingers read since the
  // last one, in order. The left mouse button is finger 0, touches are fingers 1, 2 ... in the
  // order they first touched; positions are screen pixels, origin bottom-left. Without a feed
  // (a screenshot) the player's fingers are dropped. Dispose it before the input or the window go.
  Disposable FeedInput(Input& input);
  // Blocks until an event arrives, for when nothing is drawn (minimised or paused): no spinning.
  void WaitForEvent(int timeoutMilliseconds);
  // Shows the frame drawn since the last present, then waits out the rest of the frame.
  void Present();

  bool QuitRequested() const { return _quit; }
  // Paused by Esc (which also resumes) or by losing focus (resumed with Esc or a click).
  bool Paused() const { return _paused; }
  void SetPaused(bool paused);
  // What asks for a pause. A game with a pause of its own (a panel that stops its clock while
  // frames and taps go on) takes the request by returning true from the handler; otherwise, or
  // without a handler, the window pauses itself as above. Esc on a window paused itself resumes it.
  enum class PauseRequest { Escape, FocusLost };
  void SetPauseHandler(std::function<bool(PauseRequest)> handler) { _pauseHandler = std::move(handler); }
  // Nothing to draw on: minimised or sized 0 x 0.
  bool Hidden() const;
  bool Fullscreen() const { return _fullscreen; }
  void SetFullscreen(bool fullscreen);
  bool VsyncOn() const { return _vsync; }
  const WindowMetrics& Metrics() const { return _metrics; }

  // Seconds of a monotonic clock.
  static double Now();

private:
  struct Handles;
  explicit Window(const WindowOptions& options);
  enum class Phase { Down, Move, Up };
  struct Finger {
    Phase phase;
    int finger;
    Vector2 position;
  };
  void UpdateMetrics(bool tellScreen);
  int TouchFinger(std::int64_t touchId, std::int64_t fingerId, bool create);
  void AddFinger(Phase phase, int finger, Vector2 position);

  WindowOptions _options;
  std::unique_ptr<Handles> _handles;
  WindowMetrics _metrics;
  bool _quit = false;
  bool _paused = false;
  bool _fullscreen = false;
  bool _minimised = false;
  bool _vsync = false;
  bool _mouseDown = false;
  int _windowedWidth = 0;  // the size to go back to from full screen
  int _windowedHeight = 0;
  double _lastPresent = 0.0;
  // The touches down now, each with the finger it is to the game; a list with room for a hand's
  // touches, so a touch in play allocates nothing.
  struct TouchSlot {
    std::int64_t touchId;
    std::int64_t fingerId;
    int finger;
  };
  std::vector<TouchSlot> _touchFingers;
  // Read and not yet fed, kept with its room so that steady input allocates nothing.
  std::vector<Finger> _fingers;
  std::function<bool(PauseRequest)> _pauseHandler;
  bool _fed = false;
  int _nextTouchFinger = 1;
};

}  // namespace Engine
