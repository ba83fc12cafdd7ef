#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"
#include "platform/core/tap_handler.h"

namespace Engine {

class SceneObject;
struct Ray;
struct FingerEvent;

// What a ray from the camera met, as the physics world reports it to the tap recogniser.
struct TapRayHit {
  SceneObject* object = nullptr;  // the collider's object
  Vector3 point{0.0f};
  float distance = 0.0f;
};

// Finds the collider a camera ray meets first within a distance, if any. Physics provides it;
// until one is set, taps only reach the interface.
using TapRayCaster = std::function<std::optional<TapRayHit>(const Ray& ray, float maxDistance)>;

// Recognises taps among the fingers of the current runtime and hands them to tap handlers.
//
// A finger that goes up no further than `maxDistance` pixels from where it went down (and never
// went further while down) and no later than `maxDuration` seconds of real time after, is a tap
// at the point where it went up. Then, in this order: the top-most interface element that takes
// taps (see Canvas::IsTapTarget), top-most canvas first; else the nearest collider on the ray
// from the main camera through the point. The tap goes to the tap handlers of the hit object, or
// of its nearest ancestor that has any. Each tap writes an "input.tap" trace line before any
// handler runs.
class Taps final : public RuntimeModule {
public:
  static constexpr float DefaultMaxDistance = 30.0f;
  static constexpr double DefaultMaxDuration = 0.5;

  // Use Current(); public only for the runtime to own it (a module with no frame work of its own:
  // it listens to the input's finger events).
  Taps();
  ~Taps() override;
  Taps(const Taps&) = delete;
  Taps& operator=(const Taps&) = delete;

  // The recogniser of the current runtime, made and attached to its input if there is none yet.
  static Taps& Current();
  static Taps* Find();

  FrameHookSet Hooks() const override { return {}; }
  void RunHook(FrameHook) override {}

  float maxDistance = DefaultMaxDistance;
  double maxDuration = DefaultMaxDuration;

  void SetRayCaster(TapRayCaster caster) { _rayCaster = std::move(caster); }
  bool HasRayCaster() const { return static_cast<bool>(_rayCaster); }

  // What a tap at this point would hit, without delivering it.
  std::optional<Tap> HitTest(Vector2 screenPoint) const;
  // Delivers a tap at this point to what it hits, as a recognised one is; returns it.
  std::optional<Tap> Deliver(Vector2 screenPoint, int finger = 0);

  // Every recognised tap, hit or not, after its handlers ran.
  Event<const Tap&> tapped;

private:
  struct Press {
    int finger = 0;
    Vector2 start{0.0f};
    double time = 0.0;
    bool moved = false;  // went further than maxDistance at some point
  };

  void Attach();
  void OnDown(const FingerEvent& event);
  void OnMove(const FingerEvent& event);
  void OnUp(const FingerEvent& event);

  TapRayCaster _rayCaster;
  std::vector<Press> _presses;
  CompositeDisposable _subscriptions;
};

}  // namespace Engine
