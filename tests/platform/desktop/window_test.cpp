#include "platform/desktop/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/input/input.h"
#include "platform/ui/screen.h"
#include "support/virtual_display.h"
#include "support/window_leaks.h"

namespace Engine {
namespace {

// The window on a virtual display of 1280 x 1024, fed events as SDL would deliver them from the
// keyboard, the mouse and the window system.
class WindowEvents : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(display.Display().empty()) << display.Error();
    // SDL reads DISPLAY when it connects to the window system, so it must be set before a window
    // is opened.
    setenv("DISPLAY", display.Display().c_str(), 1);
  }

  std::unique_ptr<Window> Open(bool fullscreen = false) {
    WindowOptions options;
    options.fullscreen = fullscreen;
    options.paced = false;
    WindowFailure failure = WindowFailure::None;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(options, failure, error);
    // A function that returns a value cannot use ASSERT, so a failed open is noted here and null
    // is returned; callers assert on it before going on.
    EXPECT_TRUE(window) << error;
    if (window) Poll(*window);  // what the window system says on opening
    return window;
  }

  // The event is copied into SDL's queue, so the callers' locals may go out of scope. A failed
  // assert leaves just this function, and the test runs on.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static void Key(SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    // SDL marks the key-downs it sends while a key is held, and this flag is all that tells them
    // from a fresh press.
    event.key.repeat = repeat ? 1 : 0;
    Push(event);
  }
  static void WindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(what);
    Push(event);
  }
  static void Click(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    Push(event);
    // The same event is sent again as the release, with button and position left as they were, so
    // down and up fall on one spot.
    event.type = SDL_MOUSEBUTTONUP;
    Push(event);
  }

  void Poll(Window& window) { window.PollEvents(); }

  // The fingers the window fed an input phase of `input`, as "down 0 [100,824]".
  static std::vector<std::string> Fed(Input& input) {
    std::vector<std::string> fed;
    const auto add = [&fed](const char* what, const FingerEvent& e) {
      const int x = static_cast<int>(e.position.x), y = static_cast<int>(e.position.y);
      fed.push_back(std::string(what) + " " + std::to_string(e.finger) + " [" + std::to_string(x) + "," +
                    std::to_string(y) + "]");
    };
    Disposable down = input.fingerDown.Subscribe([&](const FingerEvent& e) { add("down", e); });
    Disposable move = input.fingerMove.Subscribe([&](const FingerEvent& e) { add("move", e); });
    Disposable up = input.fingerUp.Subscribe([&](const FingerEvent& e) { add("up", e); });
    input.RunHook(FrameHook::Input);
    down.Dispose(), move.Dispose(), up.Dispose();
    return fed;
  }

  // Polls until the window's pixels are `width` wide or two seconds have passed: a window system
  // resizes in its own time.
  void WaitForWidth(Window& window, int width) {
    // 100 rounds of 20 ms make the two seconds. Running out is not a failure in itself; the size
    // checks after the call report it.
    for (int i = 0; i < 100 && window.Metrics().drawableWidth != width; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Poll(window);
    }
  }

  // Members are destroyed in reverse order, so the display goes before the leak scope that was set
  // up ahead of it. Tests keep the window in a local, which closes it while the display is still
  // there.
  TestSupport::WindowLeaksIgnored leaks;
  TestSupport::VirtualDisplay display;
  Screen::Scope screen;
};

// Each row is a sequence of inputs; after each the window is paused or not.
TEST_F(WindowEvents, EscAndFocusPauseAndResume) {
  enum class Input { Esc, EscRepeat, FocusLost, FocusGained, Click };
  const struct {
    const char* name;
    std::vector<Input> inputs;
    std::vector<bool> paused;
  } cases[] = {
      {"Esc pauses, Esc again resumes", {Input::Esc, Input::Esc}, {true, false}},
      {"a held Esc's repeats change nothing", {Input::Esc, Input::EscRepeat, Input::EscRepeat}, {true, true, true}},
      {"losing focus pauses; Esc resumes", {Input::FocusLost, Input::Esc}, {true, false}},
      {"focus coming back does not resume by itself", {Input::FocusLost, Input::FocusGained}, {true, true}},
      {"losing focus while paused stays paused", {Input::Esc, Input::FocusLost}, {true, true}},
      {"a click on the paused window resumes it", {Input::FocusLost, Input::Click}, {true, false}},
      {"a click on a running window is only a touch", {Input::Click}, {false}},
  };
  std::unique_ptr<Window> window = Open();
  ASSERT_TRUE(window);
  Engine::Input input;
  const Disposable feed = window->FeedInput(input);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window->SetPaused(false);
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      bool clicked = false;
      switch (c.inputs[i]) {
        case Input::Esc: Key(SDLK_ESCAPE); break;
        case Input::EscRepeat: Key(SDLK_ESCAPE, true); break;
        case Input::FocusLost: WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); break;
        case Input::FocusGained: WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); break;
        case Input::Click: Click(100, 200), clicked = true; break;
      }
      const bool wasPaused = window->Paused();
      Poll(*window);
      EXPECT_EQ(window->Paused(), c.paused[i]) << "after input " << i;
      const std::vector<std::string> fed = Fed(input);
      if (clicked) {
        // The click that resumes is not the game's; one on a running window is finger 0's down and up.
        EXPECT_EQ(fed.size(), wasPaused ? 0u : 2u);
      }
    }
  }
}

// The window turns mouse and touch events into the input's fingers: the mouse is finger 0 while
// its left button is down, touches take fingers from 1 in the order they touched, positions go
// from the window's top-left to the screen's bottom-left pixels. Nothing reaches a game that is
// paused, or one that takes no feed.
TEST_F(WindowEvents, FeedsTheFingersOfTheMouseAndTouchesToTheInput) {
  struct Event {
    Uint32 type;
    int x, y;            // window points, for the mouse
    std::int64_t touch;  // finger id of the touch device
    float tx, ty;        // 0 to 1 across the window, for a touch
  };
  const struct {
    const char* name;
    std::vector<Event> events;
    std::vector<std::string> fed;
  } cases[] = {
      {"a left-button drag is finger 0",
       {{SDL_MOUSEBUTTONDOWN, 100, 160, 0, 0, 0},
        {SDL_MOUSEMOTION, 110, 260, 0, 0, 0},
        {SDL_MOUSEBUTTONUP, 120, 360, 0, 0, 0}},
       {"down 0 [100,800]", "move 0 [110,700]", "up 0 [120,600]"}},
      {"the mouse moving with no button down is no finger", {{SDL_MOUSEMOTION, 10, 10, 0, 0, 0}}, {}},
      {"two touches are fingers 1 and 2",
       {{SDL_FINGERDOWN, 0, 0, 7, 0.5f, 0.5f},
        {SDL_FINGERDOWN, 0, 0, 9, 0.25f, 0.75f},
        {SDL_FINGERMOTION, 0, 0, 9, 0.5f, 0.75f},
        {SDL_FINGERUP, 0, 0, 7, 0.5f, 0.5f},
        {SDL_FINGERUP, 0, 0, 9, 0.5f, 0.75f}},
       {"down 1 [270,480]", "down 2 [135,240]", "move 2 [270,240]", "up 1 [270,480]", "up 2 [270,240]"}},
      {"a touch that never went down is no finger", {{SDL_FINGERMOTION, 0, 0, 3, 0.5f, 0.5f}}, {}},
  };
  std::unique_ptr<Window> window = Open();
  ASSERT_TRUE(window);
  Engine::Input input;
  const auto push = [](const Event& e) {
    SDL_Event event{};
    event.type = e.type;
    if (e.type == SDL_MOUSEMOTION) {
      event.motion.x = e.x, event.motion.y = e.y;
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
      event.button.button = SDL_BUTTON_LEFT, event.button.x = e.x, event.button.y = e.y;
    } else {
      event.tfinger.touchId = 1, event.tfinger.fingerId = e.touch, event.tfinger.x = e.tx, event.tfinger.y = e.ty;
    }
    Push(event);
  };
  {
    const Disposable feed = window->FeedInput(input);
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      for (const Event& e : c.events) push(e);
      Poll(*window);
      EXPECT_EQ(Fed(input), c.fed);
    }
    // Read while running, then paused before the game had them: they stay out of the pause.
    Click(100, 200);
    Poll(*window);
    Key(SDLK_ESCAPE);
    Poll(*window);
    EXPECT_TRUE(Fed(input).empty()) << "paused";
    Key(SDLK_ESCAPE);
    Poll(*window);
    feed.Dispose();
  }
  Click(100, 200);
  Poll(*window);
  EXPECT_TRUE(Fed(input).empty()) << "no feed";
}

TEST_F(WindowEvents, F11SwitchesFullScreenAndBack) {
  std::unique_ptr<Window> window = Open();
  ASSERT_TRUE(window);
  ASSERT_FALSE(window->Fullscreen());
  EXPECT_EQ(window->Metrics().drawableWidth, 540);
  EXPECT_EQ(window->Metrics().drawableHeight, 960);
  Key(SDLK_F11);
  Poll(*window);
  EXPECT_TRUE(window->Fullscreen());
  // The full screen flag flips on the poll that sees the key, but the new size comes from the
  // window system some time later.
  WaitForWidth(*window, 1280);
  EXPECT_EQ(window->Metrics().drawableWidth, 1280);
  EXPECT_EQ(window->Metrics().drawableHeight, 1024);
  EXPECT_EQ(Screen::Size(), Vector2(1280.0f, 1024.0f)) << "the screen follows the window";
  EXPECT_FALSE(window->Paused());
  Key(SDLK_F11);
  Poll(*window);
  EXPECT_FALSE(window->Fullscreen());
  // Leaving full screen has to bring back the earlier 540 x 960, not keep the display's size.
  WaitForWidth(*window, 540);
  EXPECT_EQ(window->Metrics().drawableWidth, 540);
  EXPECT_EQ(window->Metrics().drawableHeight, 960);
}

// --fullscreen: full screen from the start, and F11 leaves it for a window of the asked size.
TEST_F(WindowEvents, OpensInFullScreenWhenAsked) {
  std::unique_ptr<Window> window = Open(true);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->Fullscreen());
  WaitForWidth(*window, 1280);
  EXPECT_EQ(window->Metrics().drawableWidth, 1280);
  EXPECT_EQ(window->Metrics().drawableHeight, 1024);
  Key(SDLK_F11);
  Poll(*window);
  EXPECT_FALSE(window->Fullscreen());
  // This window has not yet been shown at its normal size, so 540 x 960 must come from the options
  // and not from a remembered size.
  WaitForWidth(*window, 540);
  EXPECT_EQ(window->Metrics().drawableWidth, 540);
  EXPECT_EQ(window->Metrics().drawableHeight, 960);
}

TEST_F(WindowEvents, ClosingQuits) {
  for (const bool viaWindow : {true, false}) {
    SCOPED_TRACE(viaWindow ? "the window's close button" : "the program asked to quit");
    // A new window for each round, so the flag set by the first way of closing cannot satisfy the
    // second.
    std::unique_ptr<Window> window = Open();
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->QuitRequested());
    if (viaWindow) {
      WindowEvent(SDL_WINDOWEVENT_CLOSE);
    } else {
      SDL_Event event{};
      event.type = SDL_QUIT;
      Push(event);
    }
    Poll(*window);
    EXPECT_TRUE(window->QuitRequested());
  }
}

}  // namespace
}  // namespace Engine
