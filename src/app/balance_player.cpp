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

std::uint64_t PlayerRandom::Next() {
  std::uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

double PlayerRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double PlayerRandom::Normal() {
  // 1 - u lies in (0, 1], so the logarithm is finite.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - Uniform()));
  return radius * std::cos(2.0 * std::numbers::pi * Uniform());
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
  return card && card->IsActiveAndEnabled() && card->GetTransform().Parent() == thrower->hand.Get();
}

}  // namespace

ModelPlayer::ModelPlayer(const PlayerProfile& profile, std::uint64_t seed)
    : _profile(profile), _random(seed), _nextTap(profile.reaction) {}

void ModelPlayer::Queue(Engine::Input& input, PlayerEvent::Kind kind, int finger, Engine::Vector2 position) {
  // A touch lands on a whole pixel of the screen.
  position.x = std::clamp(std::round(position.x), 0.0f, _screen.x);
  position.y = std::clamp(std::round(position.y), 0.0f, _screen.y);
  _events.push_back({_now, kind, finger, position});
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
  if (cardInHand && !_cardWasInHand) _cardSeenAt = gameTime;
  _cardWasInHand = cardInHand;
  if (_swiping && gameTime >= _swipeUpAt) {
    Queue(input, PlayerEvent::Kind::Up, 0, _swipeEnd);
    _swiping = false;
  }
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

double ModelPlayer::NextInterval() {
  return _profile.swipeInterval * (1.0 + _profile.intervalSpread * (2.0 * _random.Uniform() - 1.0));
}

void ModelPlayer::TrySwipe(Engine::Input& input, bool cardInHand) {
  if (_swiping || !cardInHand) return;
  if (_now + 1e-9 < _nextSwipe || _now + 1e-9 < _cardSeenAt + _profile.reaction) return;
  const CardThrower* thrower = _thrower.Get();
  const Engine::Camera* camera = Engine::Camera::Main();
  const Engine::Vector2 start(static_cast<float>(_profile.swipeStart[0]) * _screen.x,
                              static_cast<float>(_profile.swipeStart[1]) * _screen.y);
  Engine::Vector2 end(0.0f);
  if (_profile.swipeEnd) {
    end = {static_cast<float>((*_profile.swipeEnd)[0]) * _screen.x,
           static_cast<float>((*_profile.swipeEnd)[1]) * _screen.y};
  } else {
    const KnifeSliceableAsync* board = thrower ? thrower->Target() : nullptr;
    if (!board || !camera || !thrower->CurrentCard()) return;  // nothing on screen to aim at yet
    const Engine::Vector3 card = camera->WorldToScreenPoint(thrower->CurrentCard()->GetTransform().Position());
    const Engine::Vector3 target = camera->WorldToScreenPoint(board->GetTransform().Position());
    end = start + Engine::Vector2(target.x - card.x, target.y - card.y);
  }
  const double spread = _profile.aimError * _screen.y;
  end.x += static_cast<float>(_random.Normal() * spread);
  end.y += static_cast<float>(_random.Normal() * spread);
  Queue(input, PlayerEvent::Kind::Down, 0, start);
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
    _stickSide = -_stickSide;
    _stickTurnAt = _now + _profile.stickSeconds;
  } else {
    return;
  }
  Queue(input, PlayerEvent::Kind::Move, kStickFinger, centre + Engine::Vector2(_stickSide * push, 0.0f));
}

}  // namespace App
