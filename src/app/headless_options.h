#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// The words of `cardduel headless`; --assets and --save belong to the program and are read before.
struct HeadlessOptions {
  static constexpr double DefaultSeconds = 5.0;
  // The longest run --seconds takes: about 32 years of game time, 6e10 frames. Up to here the
  // clock keeps game time exact to far below a frame, so a run takes exactly S × 60 frames.
  static constexpr double MaxSeconds = 1e9;

  std::optional<std::string> scene;    // --scene NAME: instead of the first scene of project.json
  std::optional<std::string> script;   // --script FILE
  std::uint64_t seed = 0;              // --seed N
  std::optional<double> seconds;       // --seconds S of game time
  std::optional<std::int64_t> frames;  // --frames N
  std::optional<std::string> trace;    // --trace FILE; standard output without it
  // --screen WxH: the screen in pixels, instead of the project's.
  std::optional<std::array<int, 2>> screen;
  // --safe-area x,y,w,h: the part of the screen safe for the interface, in pixels from the
  // bottom-left corner; the whole screen without it.
  std::optional<std::array<int, 4>> safeArea;
  bool help = false;

  // Game seconds to run for, unless a number of frames was asked for.
  std::optional<double> EndTime() const {
    if (frames) return std::nullopt;
    return seconds.value_or(DefaultSeconds);
  }
};

// False, with the reason in `error`, when the words do not make a valid command.
//
// A safe area must lie inside the screen; without --screen that check waits for the project's
// screen, through CheckSafeArea.
bool ParseHeadlessOptions(const std::vector<std::string>& words, HeadlessOptions& options, std::string& error);

// False, with the reason in `error`, when the trace or the script is the save file itself: the
// trace would overwrite the save, and a script opened as the save would be moved aside as corrupt.
bool CheckApartFromSave(const HeadlessOptions& options, const std::string& savePath, std::string& error);

// False, with the reason in `error`, when the safe area does not lie inside a screen of this size.
bool CheckSafeArea(const std::array<int, 4>& area, int width, int height, std::string& error);

inline constexpr const char* kHeadlessUsage =
    "usage: cardduel headless [--assets DIR] [--scene NAME] [--script FILE] [--seed N]\n"
    "                         [--seconds S | --frames N] [--trace FILE] [--save PATH]\n"
    "                         [--screen WxH] [--safe-area x,y,w,h]\n"
    "Runs the game without a window, as fast as the machine goes (each frame is 1/60 s of game\n"
    "time), and writes a trace of what happened, one JSON object per line.\n"
    "  --assets DIR    asset root (default: $CARDDUEL_ASSETS, else the project's assets/)\n"
    "  --scene NAME    scene to start in (default: the first scene of project.json)\n"
    "  --script FILE   timed finger events and calls to play (JSON; see docs/headless.md)\n"
    "  --seed N        seed of the random generator (default 0)\n"
    "  --seconds S     game seconds to run (default 5, at most 1e9)\n"
    "  --frames N      frames to run instead\n"
    "  --trace FILE    write the trace there (default: standard output)\n"
    "  --save PATH     play on this save file (default: a save in memory, so no real save is touched)\n"
    "  --screen WxH    screen size in pixels (default: the project's screen, else 1080x1920)\n"
    "  --safe-area x,y,w,h  the screen's safe rectangle in pixels from the bottom-left corner\n"
    "                  (default: the whole screen)\n"
    "exit status: 0 ran without errors, 1 the assets, the script or the run had errors,\n"
    "             2 the command line is wrong\n";

}  // namespace App
