#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace App {

// The words of `cardduel play` (also what `cardduel` alone runs); --assets and --save belong to
// the program and are read before.
struct PlayOptions {
  std::array<int, 2> window{540, 960};    // --window WxH, in window points
  bool fullscreen = false;                // --fullscreen
  std::optional<std::string> screenshot;  // --screenshot FILE.png
  std::optional<std::int64_t> frames;     // --frames N (with --screenshot)
  std::optional<std::string> script;      // --script FILE
  std::uint64_t seed = 0;                 // --seed N
  std::optional<std::string> scene;       // --scene NAME
  std::optional<std::string> record;      // --record FILE: the fingers delivered, as a script
  std::optional<std::string> trace;       // --trace FILE
  bool help = false;
};

// False, with the reason in `error`, when the words do not make a valid play command.
bool ParsePlayOptions(const std::vector<std::string>& words, PlayOptions& options, std::string& error);

// False, with the reason in `error`, when a file play writes (the trace, the recording, the
// picture) is another file it is given, or the script is the save: nothing may be lost to a typo.
bool CheckPlayFilesApart(const PlayOptions& options, const std::optional<std::string>& savePath, std::string& error);

// Whether a word given before any command belongs to play, so `cardduel --fullscreen` plays.
bool IsPlayOption(const std::string& word);

inline constexpr const char* kPlayUsage =
    "usage: cardduel [play] [--window WxH] [--fullscreen] [--scene NAME] [--seed N] [--record FILE]\n"
    "                [--trace FILE]\n"
    "       cardduel play --screenshot FILE.png --frames N [--script FILE] [--seed N] [--window WxH]\n"
    "Plays the game in a window: the left mouse button (or a touch screen) is the finger, Esc pauses\n"
    "and resumes, losing focus pauses, F11 switches full screen, closing the window quits.\n"
    "  --window WxH        window size in points (default 540x960)\n"
    "  --fullscreen        start in full screen\n"
    "  --scene NAME        start scene (default: the first of project.json)\n"
    "  --seed N            random seed (default 0)\n"
    "  --script FILE       play a headless script's steps as the input (see docs/headless.md)\n"
    "  --record FILE       write the finger events as a headless script with the game time each was\n"
    "                      delivered at; `cardduel headless --script FILE` replays the game\n"
    "  --trace FILE        write the run's trace (the same lines as a headless run's) to FILE\n"
    "  --screenshot FILE   run --frames N frames as fast as they render, write the last as a PNG, quit\n"
    "  --frames N          frames to run for --screenshot\n"
    "exit status: 0 played without errors, 1 the assets, the script, the save or the run had errors,\n"
    "             2 the command line is wrong\n";

}  // namespace App
