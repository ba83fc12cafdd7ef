#pragma once

#include <functional>
#include <vector>

#include "platform/core/disposable.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/runtime_module.h"

namespace Engine {

// A finger touching or leaving the screen, anywhere on it. Positions are in pixels, origin
// bottom-left, y up. The mouse is finger 0.
struct FingerEvent {
  int finger = 0;
  Vector2 position{0.0f};
};

// The global finger notifications of one runtime. A module of the runtime, made on first use and
// run in the frame loop's input phase; it lives exactly as long as that runtime.
//
// Sources are feeds (AddFeed): the window queues the fingers it read since the last input phase,
// a headless script its due steps. Each input phase first runs the feeds, then delivers the queue
// in order, so handlers only ever run in the input phase, whatever the source. A handler's
// subscription is bound to its object's lifetime:
//   Input::Current().fingerDown.Subscribe([this](const FingerEvent& e) { ... }).AddTo(GetSceneObject());
// A tap is a down and an up at the same position, delivered in the same input phase.
class Input final : public RuntimeModule {
public:
  // Use Current(); made by the runtime (Runtime::Module).
  // The finger events have room for a scene's handlers and the next scene's, made as the run
  // starts: a new round's components subscribe without allocating.
  Input() {
    constexpr std::size_t kFingerHandlerRoom = 16;
    fingerDown.ReserveHandlers(kFingerHandlerRoom);
    fingerUp.ReserveHandlers(kFingerHandlerRoom);
    fingerMove.ReserveHandlers(kFingerHandlerRoom);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The input of the current runtime, made and hooked in if there is none yet.
  static Input& Current();
  // The input of the current runtime if one was made, else none (also with no runtime).
  static Input* Find();

  FrameHookSet Hooks() const override { return {FrameHook::Input}; }
  void RunHook(FrameHook) override { RunInputPhase(); }

  void QueueFingerDown(Vector2 position, int finger = 0);
  void QueueFingerUp(Vector2 position, int finger = 0);
  // A finger that is down moved; ignored for a finger that is not down when it is delivered.
  void QueueFingerMove(Vector2 position, int finger = 0);
  void QueueTap(Vector2 position, int finger = 0);

  // Work run at the start of every input phase, in the order added, before the queue is
  // delivered: where the window hands over its fingers or a script plays its steps.
  Disposable AddFeed(std::function<void()> feed);

  // Delivers the queued events now, in order. The input phase does it after its feeds; a feed
  // calls it to deliver what it queued before it does something else. Events queued by a
  // handler wait for the next delivery.
  void DeliverQueued();

  // The fingers on the screen, in the order they went down, each at its latest position.
  const std::vector<FingerEvent>& FingersDown() const { return _down; }
  bool IsDown(int finger) const;

  // A finger went down; it counts as down while the handlers run.
  Event<const FingerEvent&> fingerDown;
  // A finger went up; it no longer counts as down while the handlers run.
  Event<const FingerEvent&> fingerUp;
  // A finger that is down moved; FingersDown() has its new position while the handlers run.
  Event<const FingerEvent&> fingerMove;

private:
  enum class Phase { Down, Up, Move };
  struct Queued {
    Phase phase;
    FingerEvent event;
  };

  void RunInputPhase();
  void Deliver(const Queued& item);

  std::vector<Queued> _queue;
  // The queue being delivered, kept with its room; `_delivering` says a delivery is under way.
  std::vector<Queued> _due;
  bool _delivering = false;
  std::vector<FingerEvent> _down;
  Event<> _feeds;
};

}  // namespace Engine
