/*
 * Runs a pooled burst of coin images across the interface. Awake fills the pool with inactive
 * copies of the template; AddCoins takes coins out, places them and launches them into the flight
 * list; Update steps that list each frame, and Land puts arrivals back. A coin is therefore either
 * waiting in the queue or in flight. Place turns screen pixels into layout coordinates using a
 * Placement, which is worked out once per burst or frame and shared by the coins.
 */
#include "economy/currency_movement_handler.h"

#include "platform/assets/type_builder.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/trace/trace.h"
#include "platform/ui/canvas.h"

namespace AppAssets::Scripts {

using Engine::SceneObject;
using Engine::Vector3;

Vector3 InterfacePosition(const Engine::RectTransform& element) {
  if (!element.GetCanvas()) return element.GetTransform().Position();
  const Engine::Vector2 centre = element.ScreenRect().Center();
  return {centre.x, centre.y, 0.0f};
}

void CurrencyMovementHandler::Awake() {
  Instance = this;
  FollowTarget();
  // A negative maxCoins becomes an empty pool; cast directly to size_t it would wrap to a huge
  // count.
  const std::size_t count = maxCoins > 0 ? static_cast<std::size_t>(maxCoins) : 0;
  coinsQueue.Reserve(count);
  _flights.Clear();
  _flights.Reserve(count);
  const Engine::Template* source = animatedCoinTemplate.Get();
  if (!source) return;
  for (std::size_t i = 0; i < count; ++i) {
    SceneObject* coin = Engine::Instantiate(*source);
    // A failed copy ends the filling, so the pool may hold fewer than maxCoins coins.
    if (!coin) break;
    coin->SetActive(false);
    coin->SetParent(&GetSceneObject(), true);
    coinsQueue.Enqueue(*coin);
  }
}

void CurrencyMovementHandler::FollowTarget() {
  // When the target is gone, targetPosition keeps its last value and coins in flight still have
  // somewhere to land.
  if (const Engine::RectTransform* counter = target.Get()) targetPosition = InterfacePosition(*counter);
}

// Each coin gets its own scatter and duration, so coins of one burst can land in different frames
// when the two durations differ. An amount of 0 or less shows nothing.
void CurrencyMovementHandler::AddCoins(Vector3 collectedCoinPosition, std::int32_t amount) {
  FollowTarget();
  const Placement shared = PlacementUnder(GetSceneObject());
  for (std::int32_t i = 0; i < amount; ++i) {
    // Once the pool is spent every further coin is skipped, so there is nothing left to count.
    SceneObject* coin = coinsQueue.Dequeue();
    if (!coin) {
      if (coinsQueue.Empty()) break;
      continue;  // a pooled coin destroyed by someone else
    }
    coin->SetActive(true);
    // With spread 50, a burst at x = 400 shows its coins between x = 350 and x = 450; y is left as
    // given.
    const Vector3 shown = collectedCoinPosition + Vector3(Engine::Random::Range(-spread, spread), 0.0f, 0.0f);
    Place(*coin, shown, shared);
    const float duration = Engine::Random::Range(minAnimDuration, maxAnimDuration);
    _flights.Launch(*coin, shown, duration);
    Engine::Trace::Write(
        "coin.fly", {{"from", shown}, {"to", targetPosition}, {"duration", duration}, {"free", coinsQueue.Count()}});
  }
}

void CurrencyMovementHandler::AddCoinsAtOrigin(std::int32_t amount) {
  if (const Engine::RectTransform* from = origin.Get()) AddCoins(InterfacePosition(*from), amount);
}

void CurrencyMovementHandler::Update() {
  if (_flights.Count() == 0) return;
  FollowTarget();
  // Every coin hangs under this object, so where their rectangles are anchored is worked out
  // once per frame.
  const Placement shared = PlacementUnder(GetSceneObject());
  // The first callback draws a coin at its new position, the second takes in one that has arrived.
  _flights.Step(
      Engine::Time::DeltaTime(), targetPosition,
      [this, &shared](SceneObject& coin, const Vector3& at) { Place(coin, at, shared); },
      [this](SceneObject& coin) { Land(coin); });
}

void CurrencyMovementHandler::Land(SceneObject& coin) {
  coin.SetActive(false);
  // The coin is back in the pool before onCoinLanded runs, so a listener that starts another burst
  // can already use it.
  coinsQueue.Enqueue(coin);
  Engine::Trace::Write("coin.arrive", {{"free", coinsQueue.Count()}});
  // If five coins land in frame 120, the first stores 120 and invokes the listeners; the other
  // four find the same number and stay silent. The number is stored before the call, so a landing
  // caused by a listener in that frame does not tick again.
  if (const std::int64_t frame = Engine::Time::FrameCount(); frame != tickedFrame) {
    tickedFrame = frame;
    onCoinLanded.Invoke();
  }
}

CurrencyMovementHandler::Placement CurrencyMovementHandler::PlacementUnder(const SceneObject& parent) {
  // The rectangle a child of `parent` is anchored in, found as the layout finds it: the nearest
  // canvas or layout rectangle at or above the parent.
  for (const SceneObject* object = &parent; object; object = object->Parent()) {
    if (const auto* canvas = object->GetComponent<Engine::Canvas>()) {
      // The parent recorded is the object the search began at, not the ancestor that was found,
      // because Place compares it with the coin's own parent.
      return {&parent, canvas->CanvasRect(), canvas->ScaleFactor()};
    }
    if (const auto* rect = object->GetComponent<Engine::RectTransform>()) {
      const Engine::Canvas* canvas = rect->GetCanvas();
      if (!canvas) return {};
      return {&parent, rect->CanvasRect(), canvas->ScaleFactor()};
    }
  }
  return {};
}

void CurrencyMovementHandler::Place(SceneObject& coin, const Vector3& position, const Placement& shared) const {
  // The transform is set first, so a coin without a layout rectangle, or one lying on no canvas,
  // still moves.
  coin.GetTransform().SetPosition(position);
  Engine::RectTransform* rect = coin.GetComponent<Engine::RectTransform>();
  if (!rect || !coin.Parent()) return;
  // A coin that was moved under another object cannot use the shared placement, so its own is
  // looked up.
  const Placement placement = shared.parent == coin.Parent() ? shared : PlacementUnder(*coin.Parent());
  // Written as a negated comparison so that a scale that is no number is rejected along with zero
  // and negative ones before the division below.
  if (!placement.parent || !(placement.scale > 0.0f)) return;
  const Engine::Vector2 anchor = placement.rect.Min() + rect->anchorMin * placement.rect.Size();
  // Pixels become canvas units, then the offset from the anchor. With scale 2, a rectangle from
  // (0, 0) of size (960, 540) and anchorMin (0.5, 0.5), the anchor is (480, 270); position (1200,
  // 800) becomes (600, 400), giving an anchoredPosition of (120, 130).
  rect->anchoredPosition = Engine::Vector2(position.x, position.y) / placement.scale - anchor;
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CurrencyMovementHandler>("CurrencyMovementHandler")
      .Summary(
          "The coin burst: maxCoins coins made from animatedCoinTemplate at start; AddCoins shows up to amount of "
          "them scattered by spread along x and flies each to the centre of target over minAnimDuration .. "
          "maxAnimDuration seconds, back into the pool on arrival (onCoinLanded once in each frame coins land); "
          "AddCoinsAtOrigin shows them at the centre of origin. Positions are screen pixels of the interface.")
      .Field("animatedCoinTemplate", &CurrencyMovementHandler::animatedCoinTemplate)
      .Required()
      .Field("target", &CurrencyMovementHandler::target)
      .Required()
      .Field("origin", &CurrencyMovementHandler::origin)
      .Field("maxCoins", &CurrencyMovementHandler::maxCoins)
      .Field("minAnimDuration", &CurrencyMovementHandler::minAnimDuration)
      .Field("maxAnimDuration", &CurrencyMovementHandler::maxAnimDuration)
      .Field("spread", &CurrencyMovementHandler::spread)
      .Field("onCoinLanded", &CurrencyMovementHandler::onCoinLanded)
      .Operation("AddCoins", &CurrencyMovementHandler::AddCoins)
      .Operation("AddCoinsAtOrigin", &CurrencyMovementHandler::AddCoinsAtOrigin)
      .Validate([](const CurrencyMovementHandler& handler, Engine::ValidationContext& context) {
        // A value that is no number fails both comparisons and is reported too.
        const auto inRange = [](float seconds) { return seconds >= 0.0f && seconds <= 1.0f; };
        if (!inRange(handler.minAnimDuration)) {
          context.ErrorAt("/minAnimDuration",
                          "expected seconds in 0 .. 1, found " + std::to_string(handler.minAnimDuration));
        }
        if (!inRange(handler.maxAnimDuration)) {
          context.ErrorAt("/maxAnimDuration",
                          "expected seconds in 0 .. 1, found " + std::to_string(handler.maxAnimDuration));
        }
        if (handler.maxCoins < 0) context.ErrorAt("/maxCoins", "expected a number of coins of 0 or more");
      });
});

}  // namespace
}  // namespace AppAssets::Scripts
