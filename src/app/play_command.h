#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>

#include "app/command_line.h"
#include "app/play_options.h"

namespace Engine {
class Renderer;
class Runtime;
class Window;
}  // namespace Engine

namespace App {

// A picture of the game in the window has been drawn and is about to be shown: a caller running
// the game in-process (a test) watches and steers it here. `framesRun` counts the game frames so
// far. Returning false ends the game, as closing the window does.
struct PlayPicture {
  Engine::Window& window;
  Engine::Runtime& runtime;
  Engine::Renderer& renderer;
  bool paused = false;
  std::int64_t framesRun = 0;
};
using PlayPictureDrawn = std::function<bool(const PlayPicture& picture)>;

// `cardduel play ...`; returns the exit status.
int RunPlayCommand(const CommandLine& line, std::ostream& out, std::ostream& err, const PlayPictureDrawn& onDrawn = {});

}  // namespace App
