#pragma once

#include <cstdint>

#include "economy/coin_flights.h"
#include "economy/coin_queue.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"
#include "platform/core/template.h"
#include "platform/ui/rect_transform.h"

namespace AppAssets::Scripts {

// The coin burst: a pool of coin images made when the handler is created, shown where coins were
// collected and flown to the coin counter. Each shown coin flies along an eased curve over a time
// drawn from minAnimDuration .. maxAnimDuration (game time, the run's seeded random) and goes back
// to the pool when it arrives. It only shows coins: the wallet is credited elsewhere.
//
// Positions are world positions of the interface: screen pixels, origin bottom-left, as the
// canvas lays its elements out. A coin with a layout rectangle is kept drawn centred on its
// position. The target is where the coins land: its centre on the screen, looked up again at
// each burst and each frame of flight, so a window resized or a safe area applied after start-up
// still brings them onto it.
class CurrencyMovementHandler final : public Engine::Component {
public:
  // The handler created last; never cleared, empty once that handler is destroyed.
  static inline Engine::Ref<CurrencyMovementHandler> Instance;

  // Authored.
  Engine::Ref<Engine::Template> animatedCoinTemplate;
  Engine::Ref<Engine::RectTransform> target;  // the counter's coin icon the coins fly to
  // Optional: an interface element where a burst of AddCoinsAtOrigin shows, so it keeps its place
  // on the screen at any size.
  Engine::Ref<Engine::RectTransform> origin;
  std::int32_t maxCoins = 100;                // coins made for the pool
  float minAnimDuration = 0.65f;              // seconds, 0 .. 1
  float maxAnimDuration = 0.65f;              // seconds, 0 .. 1
  float spread = 50.0f;                       // half-width of a burst's horizontal scatter
  // Called as coins land on the counter (the coins' tick): once in each frame one or more land, so
  // a burst's ticks stay as many as a sound source can overlap.
  Engine::ResponseList<> onCoinLanded;

  // Sets Instance, looks up the target's position and makes the pool: maxCoins copies of the
  // template under this object, keeping the template's world placement, each deactivated.
  void Awake() override;
  // Moves the coins in flight; the ones that arrived go back to the pool.
  void Update() override;

  // Shows up to `amount` coins from the pool around the point, each scattered along x by up to
  // spread either way, and sends them flying. Coins beyond what the pool holds are skipped.
  void AddCoins(Engine::Vector3 collectedCoinPosition, std::int32_t amount);
  // AddCoins at the centre of `origin` on the screen now; nothing without an origin.
  void AddCoinsAtOrigin(std::int32_t amount);

  const Engine::Vector3& TargetPosition() const { return targetPosition; }
  std::size_t FreeCoins() const { return coinsQueue.Count(); }
  const CoinFlights& Flights() const { return _flights; }

private:
  // Where the children of one object are anchored: that rectangle in canvas units and the
  // canvas's pixels per unit. No parent when they lie on no canvas.
  struct Placement {
    const Engine::SceneObject* parent = nullptr;
    Engine::Rect rect;
    float scale = 1.0f;
  };
  static Placement PlacementUnder(const Engine::SceneObject& parent);
  // targetPosition = where the target is on the screen now.
  void FollowTarget();
  // Puts a coin at a position and, when it has a layout rectangle, draws it there.
  void Place(Engine::SceneObject& coin, const Engine::Vector3& position, const Placement& shared) const;
  void Land(Engine::SceneObject& coin);

  CoinQueue coinsQueue;
  std::int64_t tickedFrame = -1;
  Engine::Vector3 targetPosition{0.0f};
  CoinFlights _flights;
};

// Where an interface element lies: the centre of its rectangle in screen pixels when it is on a
// canvas, else its transform's world position.
Engine::Vector3 InterfacePosition(const Engine::RectTransform& element);

}  // namespace AppAssets::Scripts
