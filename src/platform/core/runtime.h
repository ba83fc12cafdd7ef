#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace Engine {

// Points in the frame where engine modules (input, physics, reactive streams, tweens,
// animators, rendering, tracing) plug their work in.
enum class FrameHook {
  Input,          // before everything else: finger, key and window events
  PhysicsStep,    // inside each fixed step, after FixedUpdate
  PhysicsEvents,  // inside each fixed step, after the physics step
  Reactive,       // after Update: timers, delays, per-frame streams, value watchers
  Tweens,
  Animators,
  Render,         // after LateUpdate
  TraceFlush,
  Count
};

// One running engine: the clock, the scenes, the component lists and the frame loop. There is at
// most one at a time; game code reaches it through Current().
//
// One frame, in this order:
//   1. Input hooks.
//   2. Scene operations requested in earlier frames: objects created and enabled, the
//      scene-loaded notification, completion callbacks; after the run's first scene load, the
//      first-scene-loaded handlers (OnFirstSceneLoaded).
//   3. Start for components enabled since the last frame.
//   4. Fixed steps while the accumulator of game time allows: FixedUpdate, physics step, trigger
//      and collision events.
//   5. Update, then the reactive tick, tweens and animators.
//   6. LateUpdate, render, trace flush.
//   7. Destructions requested for now and delayed ones that have come due.
class Runtime {
public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool Exists();

  SceneManager& Scenes() { return _scenes; }
  Clock& GetClock() { return _clock; }
  const Clock& GetClock() const { return _clock; }

  // Runs one frame that took this many real seconds.
  void Frame(double realDeltaSeconds);

  // Adds work at a point of the frame; hooks at one point run in the order they were added.
  Disposable AddHook(FrameHook hook, std::function<void()> work);

  // The start-up hook: runs the handler once per runtime, right after the first scene load has
  // completed and before any Start of that frame (see SceneManager::OnFirstSceneLoaded).
  Disposable OnFirstSceneLoaded(std::function<void()> handler) {
    return _scenes.OnFirstSceneLoaded(std::move(handler));
  }

  // Destroys an object at the end of this frame, or once this much game time has passed.
  void Destroy(Object& object, double delaySeconds = 0.0);
  // Runs the pending destructions that are due; the frame loop's last step.
  void ProcessDestructions();

  std::size_t UpdateListSize() const;

private:
  friend class Component;
  friend class SceneObject;
  friend class SceneManager;

  struct PendingDestroy {
    ObjectHandle handle;
    double due = 0.0;
  };

  void BeginFrame(double realDeltaSeconds);
  void RunStarts();
  void RunFixedSteps();
  template <class Fn>
  void ForEachUpdating(Fn&& fn);
  void CompactUpdateList();
  void RunHooks(FrameHook hook);

  void ComponentBecameLive(Component& component);
  void ComponentStoppedLive(Component& component);
  void ForgetComponent(Component& component);

  void DestroyNow(Object& object);
  void DestroyTreeNow(SceneObject& object);
  void DestroyComponentNow(Component& component);

  Clock _clock;
  SceneManager _scenes;
  std::vector<Ref<Component>> _pendingStart;
  std::vector<Component*> _updateList;
  bool _updateListHasHoles = false;
  int _updateIterations = 0;
  std::vector<PendingDestroy> _pendingDestroys;
  std::array<Event<>, static_cast<std::size_t>(FrameHook::Count)> _hooks;
};

// Shortcuts for game code on the current runtime.
void Destroy(Object& object, double delaySeconds = 0.0);
void Destroy(Object* object, double delaySeconds = 0.0);
SceneManager& Scenes();

template <class T>
std::vector<T*> FindObjectsOfType() {
  return FindObjectsOfType<T>(Runtime::Current().Scenes());
}
template <class T, class Fn>
void ForEachObjectOfType(Fn&& fn) {
  ForEachObjectOfType<T>(Runtime::Current().Scenes(), std::forward<Fn>(fn));
}
template <class T>
T* FindObjectOfType() {
  return FindObjectOfType<T>(Runtime::Current().Scenes());
}

}  // namespace Engine
