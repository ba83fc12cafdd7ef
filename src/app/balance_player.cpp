/*
 * Plays a duel by queueing finger events worked out from a profile and a seed. Feed is the entry
 * point for each input phase: it sets the clock and screen size the other methods use, taps until
 * a card is in the hand, and from then on lifts, watches, swipes and steers in that order. Events
 * go through Queue, which both logs them and passes them to the input. BoardWatch predicts the
 * board's path for players with timing, and the random draws come from one PlayerRandom, so adding
 * or reordering a draw changes the rest of the duel.
 */
#include "app/balance_player.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "duel/card_thrower.h"
#include "duel/knife_sliceable_async.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/joystick.h"
#include "platform/media/camera.h"
#include "platform/ui/screen.h"

namespace App {

// The state steps by an odd constant and wraps at 64 bits, so it visits every value before
// repeating and any seed works, 0 included. The shifts and multiplications only scramble the
// output, not the state.
std::uint64_t PlayerRandom::Next() {
  std::uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
// rounding cannot reach 1.
double PlayerRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

// Uses two draws per call. The radius has its own statement, which fixes which draw goes where.
double PlayerRandom::Normal() {
  // 1 - u lies in (0, 1], so the logarithm is finite.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
  return radius * std::cos(2.0 * std::numbers::pi * Uniform());
}

void BoardWatch::See(double time, Engine::Vector2 position) {
  _samples[_next] = {time, position};
  _next = (_next + 1) % kKept;
  _count = std::min(_count + 1, kKept);
}

// _next is the slot to write next, so the latest sight lies one before it; adding kKept first
// keeps the unsigned index from wrapping below zero. The walk goes from new to old and stops at
// the first sight old enough. The ring reaches 31 frames back, so the 0.2 s that Expect needs
// takes frames of about 6.5 ms or longer.
const BoardWatch::Sample* BoardWatch::Back(double age) const {
  const Sample& latest = _samples[(_next + kKept - 1) % kKept];
  for (std::size_t back = 1; back < _count; ++back) {
    const Sample& older = _samples[(_next + kKept - 1 - back) % kKept];
    if (latest.time - older.time + 1e-9 >= age) return &older;
  }
  return nullptr;
}

std::optional<Engine::Vector2> BoardWatch::Expect(double ahead) const {
  if (_count < 3) return std::nullopt;
  const Sample& p0 = _samples[(_next + kKept - 1) % kKept];
  const Sample* p1 = Back(kSpan);
  const Sample* p2 = Back(2.0 * kSpan);
  // One long frame, say 0.25 s, can be the answer for both ages; with p1 equal to p2 the weights
  // below would divide by zero.
  if (!p1 || !p2 || p1 == p2) return std::nullopt;
  // The parabola through three sights, carried on to the time asked for.
  const double t = p0.time + ahead;
  const double t0 = p0.time, t1 = p1->time, t2 = p2->time;
  // Lagrange weights. With sights at 0, 0.1 and 0.2 s at x = 0, 1 and 4, asking 0.1 s ahead gives
  // weights 3, -3 and 1 from newest to oldest, and x = 12 - 3 + 0 = 9.
  const double l0 = (t - t1) * (t - t2) / ((t0 - t1) * (t0 - t2));
  const double l1 = (t - t0) * (t - t2) / ((t1 - t0) * (t1 - t2));
  const double l2 = (t - t0) * (t - t1) / ((t2 - t0) * (t2 - t1));
  return p0.position * static_cast<float>(l0) + p1->position * static_cast<float>(l1) +
         p2->position * static_cast<float>(l2);
}

namespace {

// Walks every object of the loaded scenes: done rarely, the result kept.
template <class T>
Engine::Ref<T> FindFirst() {
  T* found = nullptr;
  Engine::ForEachObjectOfType<T>([&found](T& each) {
    if (!found) found = &each;
  });
  return Engine::Ref<T>(found);
}

bool CardInHand(const CardThrower* thrower) {
  if (!thrower) return false;
  const Card* card = thrower->CurrentCard();
  // A card that is still the current one but no longer hangs from the hand does not count.
  return card && card->IsActiveAndEnabled() && card->GetTransform().Parent() == thrower->hand.Get();
}

}  // namespace

// The profile is kept by reference and must outlive the player. The first tap waits one reaction
// time.
ModelPlayer::ModelPlayer(const PlayerProfile& profile, std::uint64_t seed)
    : _profile(profile), _random(seed), _nextTap(profile.reaction) {}

void ModelPlayer::Queue(Engine::Input& input, PlayerEvent::Kind kind, int finger, Engine::Vector2 position) {
  // A touch lands on a whole pixel of the screen.
  position.x = std::clamp(std::round(position.x), 0.0f, _screen.x);
  position.y = std::clamp(std::round(position.y), 0.0f, _screen.y);
  _events.push_back({_now, kind, finger, position, std::nullopt});
  switch (kind) {
    case PlayerEvent::Kind::Tap: input.QueueTap(position, finger); break;
    case PlayerEvent::Kind::Down: input.QueueFingerDown(position, finger); break;
    case PlayerEvent::Kind::Move: input.QueueFingerMove(position, finger); break;
    case PlayerEvent::Kind::Up: input.QueueFingerUp(position, finger); break;
  }
}

void ModelPlayer::Feed(Engine::Input& input, double gameTime) {
  _now = gameTime;
  _screen = Engine::Screen::Size();
  // The thrower sits in the base scene from the start (switched off until the duel starts); the
  // stick's object comes on only on levels that have one, so it is looked for now and then.
  if (!_thrower.Get() && _now + 1e-9 >= _nextLook) {
    _thrower = FindFirst<CardThrower>();
    _nextLook = _now + kLookSeconds;
  }
  const CardThrower* thrower = _thrower.Get();
  const bool cardInHand = thrower && thrower->IsActiveAndEnabled() && CardInHand(thrower);
  if (!_started) {
    TryStart(input, cardInHand);
    if (!_started) return;
  }
  // Only the frame in which a card appears sets the time, so the reaction delay runs afresh for
  // each card.
  if (cardInHand && !_cardWasInHand) _cardSeenAt = gameTime;
  _cardWasInHand = cardInHand;
  // Lifting comes before TrySwipe, which refuses to start while a swipe is on, and it happens even
  // if the card has left the hand.
  if (_swiping && gameTime >= _swipeUpAt) {
    Queue(input, PlayerEvent::Kind::Up, 0, _swipeEnd);
    _swiping = false;
  }
  if (_profile.swipes && _profile.timing > 0.0) WatchBoard();
  if (_profile.swipes) TrySwipe(input, cardInHand);
  if (_profile.useStick) Steer(input);
}

void ModelPlayer::TryStart(Engine::Input& input, bool cardInHand) {
  if (cardInHand) {
    _started = true;
    _cardWasInHand = true;
    _cardSeenAt = _now;
    _nextSwipe = _now;
    return;
  }
  // The start screen takes a tap anywhere but its switches; the middle of the screen is clear.
  // A tap that did not start the duel is tried again a second later.
  if (_now + 1e-9 < _nextTap) return;
  Queue(input, PlayerEvent::Kind::Tap, 0, _screen * 0.5f);
  _nextTap = _now + 1.0;
}

// With an interval of 2 s and a spread of 0.25 the result lies between 1.5 and 2.5 s.
double ModelPlayer::NextInterval() {
  return _profile.swipeInterval * (1.0 + _profile.intervalSpread * (2.0 * _random.Uniform() - 1.0));
}

void ModelPlayer::WatchBoard() {
  const CardThrower* thrower = _thrower.Get();
  const KnifeSliceableAsync* board = thrower ? thrower->Target() : nullptr;
  const Engine::Camera* camera = Engine::Camera::Main();
  // Sights of two different boards must not end up in one parabola, so a change of board starts
  // the history over.
  if (board != _watched) {
    _watch.Clear();
    _watched = board;
  }
  if (!board || !camera) return;
  const Engine::Vector3 seen = camera->WorldToScreenPoint(board->GetTransform().Position());
  _watch.See(_now, {seen.x, seen.y});
}

bool ModelPlayer::BoardSteadyEnough() const {
  // A direct throw flies to where the board is as the card leaves the hand: it hits if the board
  // is still about there when the card arrives.
  const double leaves = _profile.swipeSeconds + kWindUpSeconds;
  const std::optional<Engine::Vector2> atThrow = _watch.Expect(leaves);
  const std::optional<Engine::Vector2> atArrival = _watch.Expect(leaves + kFlightSeconds);
  if (!atThrow || !atArrival) return false;
  const Engine::Vector2 drift = *atArrival - *atThrow;
  // Drift is measured against the screen's height: timingDrift 0.05 on a screen 1000 pixels high
  // allows 50 pixels between throw and arrival.
  return std::hypot(drift.x, drift.y) <= _profile.timingDrift * _screen.y;
}

void ModelPlayer::TrySwipe(Engine::Input& input, bool cardInHand) {
  if (_swiping || !cardInHand) return;
  // The later of rhythm and reaction decides: next swipe 5.0, card seen at 4.9 and reaction 0.3
  // give 5.2. With timing 1.5 an unsteady board can hold the swipe back until 6.7. Every early
  // return here comes before the random draws, so waiting uses none up.
  const double due = std::max(_nextSwipe, _cardSeenAt + _profile.reaction);
  if (_now + 1e-9 < due) return;
  if (_profile.timing > 0.0 && _now + 1e-9 < due + _profile.timing && !BoardSteadyEnough()) return;
  const CardThrower* thrower = _thrower.Get();
  const Engine::Camera* camera = Engine::Camera::Main();
  const Engine::Vector2 start(static_cast<float>(_profile.swipeStart[0]) * _screen.x,
                              static_cast<float>(_profile.swipeStart[1]) * _screen.y);
  Engine::Vector2 end(0.0f);
  std::optional<Engine::Vector2> boardSeen;
  if (_profile.swipeEnd) {
    end = {static_cast<float>((*_profile.swipeEnd)[0]) * _screen.x,
           static_cast<float>((*_profile.swipeEnd)[1]) * _screen.y};
  } else {
    const KnifeSliceableAsync* board = thrower ? thrower->Target() : nullptr;
    if (!board || !camera || !thrower->CurrentCard()) return;  // nothing on screen to aim at yet
    const Engine::Vector3 card = camera->WorldToScreenPoint(thrower->CurrentCard()->GetTransform().Position());
    const Engine::Vector3 target = camera->WorldToScreenPoint(board->GetTransform().Position());
    // The swipe copies the line from card to board, moved to the finger's start: card (500, 200),
    // board (600, 900) and start (540, 300) give the end (640, 1000).
    end = start + Engine::Vector2(target.x - card.x, target.y - card.y);
    boardSeen = Engine::Vector2(target.x, target.y);
  }
  const double spread = _profile.aimError * _screen.y;
  end.x += static_cast<float>(_random.Normal() * spread);
  end.y += static_cast<float>(_random.Normal() * spread);
  Queue(input, PlayerEvent::Kind::Down, 0, start);
  // Queue has just appended the finger down, so back() is that event; nothing may be queued in
  // between.
  _events.back().board = boardSeen;
  // The end is fixed now, and the finger lifts there later without following a board that moves
  // on.
  _swipeEnd = end;
  _swiping = true;
  _swipeUpAt = _now + _profile.swipeSeconds;
  _nextSwipe = _now + NextInterval();
  ++_swipes;
}

void ModelPlayer::Steer(Engine::Input& input) {
  constexpr int kStickFinger = 1;
  if (!_stick.Get() && _now + 1e-9 >= _nextStickLook) {
    _stick = FindFirst<Engine::Joystick>();
    _nextStickLook = _now + kLookSeconds;
  }
  const Engine::Joystick* stick = _stick.Get();
  if (!stick || !stick->IsActiveAndEnabled()) {
    // The stick went away under the finger. It is lifted where the input last had it, or at
    // mid-screen if the input no longer lists it.
    if (_holdingStick) {
      const Engine::FingerEvent* held = nullptr;
      for (const Engine::FingerEvent& finger : input.FingersDown())
        if (finger.finger == kStickFinger) held = &finger;
      Queue(input, PlayerEvent::Kind::Up, kStickFinger, held ? held->position : _screen * 0.5f);
      _holdingStick = false;
    }
    return;
  }
  const Engine::Vector2 centre = stick->ScreenCenter();
  const float push = static_cast<float>(_profile.stickDeflection) * stick->ScreenReach();
  if (!_holdingStick) {
    Queue(input, PlayerEvent::Kind::Down, kStickFinger, centre);
    _holdingStick = true;
    _stickTurnAt = _now + _profile.stickSeconds;
  } else if (_now + 1e-9 >= _stickTurnAt) {
    // With stickSeconds 2 the stick is pushed to one side for 2 s, then to the other for 2 s.
    // Between turns no event is queued.
    _stickSide = -_stickSide;
    _stickTurnAt = _now + _profile.stickSeconds;
  } else {
    return;
  }
  Queue(input, PlayerEvent::Kind::Move, kStickFinger, centre + Engine::Vector2(_stickSide * push, 0.0f));
}

}  // namespace App
