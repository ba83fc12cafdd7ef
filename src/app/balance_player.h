#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/balance_profile.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class CardThrower;

namespace Engine {
class Input;
class Joystick;
}

namespace App {

// The small random source of a model player, apart from the game's own generator so the player's
// draws never shift the game's: a splitmix64 stream.
class PlayerRandom {
public:
  explicit PlayerRandom(std::uint64_t seed) : _state(seed) {}
  std::uint64_t Next();
  // In [0, 1).
  double Uniform();
  // Standard normal (Box-Muller).
  double Normal();

private:
  std::uint64_t _state;
};

// Where the board has been on the screen over the last few frames, as a player's eye follows it,
// and where it will be a little later if it keeps its present speed and its present slowing or
// quickening (so a sway's turn is seen coming).
class BoardWatch {
public:
  void Clear() { _count = 0; }
  void See(double time, Engine::Vector2 position);
  // Where the board will be `ahead` seconds after the latest sight of it; none until it has been
  // watched for twice kSpan.
  std::optional<Engine::Vector2> Expect(double ahead) const;

  // How far apart the sights are that its speed and its change of speed are judged from.
  static constexpr double kSpan = 0.1;

private:
  struct Sample {
    double time = 0.0;
    Engine::Vector2 position{0.0f};
  };
  // The newest sight at least `age` seconds older than the latest.
  const Sample* Back(double age) const;

  static constexpr std::size_t kKept = 32;
  std::array<Sample, kKept> _samples{};
  std::size_t _next = 0;
  std::size_t _count = 0;
};

// A finger event the model player made, as a headless script step would make it.
struct PlayerEvent {
  enum class Kind { Tap, Down, Move, Up };
  double at = 0.0;  // game seconds, the start of the frame it was made in
  Kind kind = Kind::Tap;
  int finger = 0;
  Engine::Vector2 position{0.0f};
  // For a finger down that starts a swipe at the board: where the board was on the screen.
  std::optional<Engine::Vector2> board;
};

// Plays a duel as a person with a profile would, through finger events only: it taps the start
// screen, then swipes at its rhythm while a card is in the hand, aiming at the board as the camera
// shows it, and on levels with an on-screen stick it may steer with a second finger. It looks
// only at what the screen shows (the card in the hand, where the board and the stick are). A
// player with a sense of timing holds a due swipe back while the board moves too fast to be
// where the card arrives, and throws anyway once it has waited its longest.
//
// Run Feed() at the start of every input phase (Input::AddFeed).
class ModelPlayer {
public:
  ModelPlayer(const PlayerProfile& profile, std::uint64_t seed);

  void Feed(Engine::Input& input, double gameTime);

  // Every event it made, in order.
  const std::vector<PlayerEvent>& Events() const { return _events; }
  std::size_t Swipes() const { return _swipes; }

private:
  void Queue(Engine::Input& input, PlayerEvent::Kind kind, int finger, Engine::Vector2 position);
  void TryStart(Engine::Input& input, bool cardInHand);
  void TrySwipe(Engine::Input& input, bool cardInHand);
  void Steer(Engine::Input& input);
  double NextInterval();
  void WatchBoard();
  bool BoardSteadyEnough() const;

  // How often it looks again for what is not on screen yet, in game seconds.
  static constexpr double kLookSeconds = 0.25;
  // As a player learns them: how long after the finger goes up the card leaves the hand, and how
  // long it takes to reach the board.
  static constexpr double kWindUpSeconds = 0.2;
  static constexpr double kFlightSeconds = 0.5;

  const PlayerProfile& _profile;
  PlayerRandom _random;
  std::vector<PlayerEvent> _events;
  double _now = 0.0;
  Engine::Vector2 _screen{0.0f};

  Engine::Ref<CardThrower> _thrower;
  Engine::Ref<Engine::Joystick> _stick;
  double _nextLook = 0.0;
  double _nextStickLook = 0.0;

  double _nextTap = 0.0;
  bool _started = false;         // a card has been seen in the hand
  bool _cardWasInHand = false;
  double _cardSeenAt = 0.0;
  double _nextSwipe = 0.0;
  bool _swiping = false;
  double _swipeUpAt = 0.0;
  Engine::Vector2 _swipeEnd{0.0f};
  std::size_t _swipes = 0;

  BoardWatch _watch;
  const void* _watched = nullptr;  // the board being watched, only compared

  bool _holdingStick = false;
  double _stickTurnAt = 0.0;
  float _stickSide = 1.0f;
};

}  // namespace App
