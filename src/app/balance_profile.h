#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/assets/json.h"

namespace App {

// A model player for balance runs, read from players/NAME.json under the asset root. Screen
// positions are fractions of the screen (0 to 1 from the bottom-left corner), so a profile plays
// the same on any screen size.
struct PlayerProfile {
  std::string name;
  // Seconds between two swipes while a card is in the hand.
  double swipeInterval = 2.0;
  // Each interval is longer or shorter by up to this fraction of itself, evenly spread.
  double intervalSpread = 0.1;
  // Seconds from seeing something new (the start screen, a card in the hand) to acting on it.
  double reaction = 0.4;
  // Whether it swipes at all; an idle player only taps to start.
  bool swipes = true;
  // Where a swipe starts, as fractions of the screen's width and height.
  std::array<double, 2> swipeStart{0.5, 0.1};
  // Where a swipe ends: none aims at the board (the swipe copies the screen line from the card
  // in the hand to the board as the camera shows it); else a fixed point, fractions of the screen.
  std::optional<std::array<double, 2>> swipeEnd;
  // Seconds from finger down to finger up.
  double swipeSeconds = 0.1;
  // Standard deviation of the swipe's end point on each axis, as a fraction of the screen height.
  double aimError = 0.05;
  // On a level with an on-screen stick, hold it with a second finger and sway from side to side.
  bool useStick = false;
  // Seconds the stick is held to one side before it goes over to the other.
  double stickSeconds = 1.5;
  // How far the stick is pushed, as a fraction of its reach.
  double stickDeflection = 0.8;
  // Game seconds it waits at most, once a swipe is due, for the board to hold still enough that a
  // card thrown now still finds it there; 0 swipes on the beat whatever the board does.
  double timing = 0.0;
  // How far the board may move on the screen between the card leaving the hand and its arrival,
  // as the player foresees it from the last frames, for the player to throw: a fraction of the
  // screen height.
  double timingDrift = 0.02;
};

// Reads a profile from a parsed file; false with one line in `error` ("FILE: /pointer: what is
// wrong") when a field is unknown or a value is out of its range.
bool ReadPlayerProfile(const Engine::Json& document, const std::string& file, PlayerProfile& profile,
                       std::string& error);

// Reads players/NAME.json under the asset root; false with one line in `error` when there is no
// such profile or the file does not fit.
bool LoadPlayerProfile(const std::filesystem::path& assetRoot, const std::string& name, PlayerProfile& profile,
                       std::string& error);

}  // namespace App
