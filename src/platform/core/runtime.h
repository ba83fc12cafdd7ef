#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/time.h"

namespace Engine {

// One running engine: the clock, the scenes, the component lists, the modules and the frame
// loop. There is at most one at a time; game code reaches it through Current().
//
// One frame, in this order (FrameHook points in brackets, with the modules that work there; at
// each point the modules and hooks run in the order they were added):
//   1. [Input] finger, key and window events (Input, which plays a headless script's steps);
//      then the cuts asked for in the last frame are applied (SliceService), so their pieces
//      start and take part in this frame's physics like any new object.
//   2. Scene operations requested in earlier frames: objects created and enabled, the
//      scene-loaded notification, completion callbacks; after the run's first scene load, the
//      first-scene-loaded handlers (OnFirstSceneLoaded).
//      [Inbox] work handed back from other threads (MainThreadInbox: HTTP results), in posting
//      order; work whose target object has gone is dropped. Objects it makes start in step 3.
//   3. Start for components enabled since the last frame.
//   4. Fixed steps while the accumulator of game time allows: FixedUpdate, [PhysicsStep]
//      (the physics world), [PhysicsEvents] (its trigger and collision events).
//   5. Update, then [Reactive] (Rx::Scheduler: timers, delays, per-frame streams, value
//      watchers), [Tweens] (TweenManager), [Animators] (AnimatorSystem).
//   6. LateUpdate (the first virtual camera's of a frame steps the camera rig), [Render],
//      [TraceFlush].
//   7. Destructions requested for now and delayed ones that have come due.
//
// Modules (RuntimeModule) are owned by the runtime: added once, each with the points it works
// at (some, like the tap recogniser and the HTTP client, at none), and destroyed in the reverse
// order after the last scene was unloaded. App::GameHost adds the input, scheduler, tweens and
// inbox first; the rest are made on first use:
//   runtime.AddModule(std::make_shared<TweenManager>(runtime));   // or, made on first use:
//   Rx::Scheduler& scheduler = runtime.Module<Rx::Scheduler>();
class Runtime final : private ComponentHost {
public:
  Runtime();
  ~Runtime() override;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Inline, as modules and game code ask for them all the time.
  static Runtime& Current() {
    assert(s_current && "no engine runtime exists");
    return *s_current;
  }
  static bool Exists() { return s_current != nullptr; }

  SceneManager& Scenes() { return _scenes; }
  Clock& GetClock() { return _clock; }
  const Clock& GetClock() const { return _clock; }

  // Runs one frame that took this many real seconds.
  void Frame(double realDeltaSeconds);

  // Adds work at a point of the frame, for work that is not a module of its own (the trace
  // flush, a test's probe); disposing the handle takes it out.
  Disposable AddHook(FrameHook hook, std::function<void()> work);

  // Takes ownership of a module and hooks it in at the points it names. One module of each type
  // per runtime; a second one is refused with std::logic_error.
  template <class T>
  T& AddModule(std::shared_ptr<T> module);
  // The module of this type, or none.
  template <class T>
  T* FindModule() const;
  // The module of this type, made (from the runtime, or with no arguments) and added if there
  // is none yet: how a module that game code reaches through T::Current() comes to be.
  template <class T>
  T& Module();

  // The start-up hook: runs the handler once per runtime, right after the first scene load has
  // completed and before any Start of that frame (see SceneManager::OnFirstSceneLoaded).
  Disposable OnFirstSceneLoaded(std::function<void()> handler) {
    return _scenes.OnFirstSceneLoaded(std::move(handler));
  }

  // Destroys a scene object with everything under it at the end of this frame, or once this
  // much game time has passed.
  void Destroy(SceneObject& object, double delaySeconds = 0.0);
  // Destroys one component the same way; its object stays.
  void Destroy(Component& component, double delaySeconds = 0.0);
  // A transform goes only with its object: refused with a diagnostic.
  void Destroy(Transform& transform, double delaySeconds = 0.0);
  // Anything else (a data asset) lives for the whole run: refused with a diagnostic.
  void Destroy(Object& object, double delaySeconds = 0.0);
  // Runs the pending destructions that are due; the frame loop's last step.
  void ProcessDestructions();

  // The components the update passes call.
  std::size_t UpdateListSize() const;

private:
  struct PendingDestroy {
    ObjectHandle handle;
    double due = 0.0;
    bool tree = false;  // a scene object and its tree, else one component
  };

  void ComponentBecameLive(Component& component) override;
  void ComponentStoppedLive(Component& component) override;
  void Enqueue(const Object& object, double delaySeconds, bool tree);

  void RunStarts();
  void RunFixedSteps();
  template <class Fn>
  void ForEachUpdating(Fn&& fn);
  void CompactUpdateList();
  void RunHooks(FrameHook hook);
  void HookIn(std::shared_ptr<RuntimeModule> module, std::size_t slot);
  void DestroyModules();


  Clock _clock;
  SceneManager _scenes;
  std::vector<Ref<Component>> _pendingStart;
  std::vector<Component*> _updateList;
  bool _updateListHasHoles = false;
  int _updateIterations = 0;
  std::vector<PendingDestroy> _pendingDestroys;
  std::vector<PendingDestroy> _dueDestroys;  // the ones being run; kept for its room
  std::array<Event<>, static_cast<std::size_t>(FrameHook::Count)> _hooks;
  std::vector<std::shared_ptr<RuntimeModule>> _modules;  // in the order they were added
  std::vector<RuntimeModule*> _modulesBySlot;            // indexed by Detail::ModuleSlot<T>()

  static inline Runtime* s_current = nullptr;
};

template <class T>
T& Runtime::AddModule(std::shared_ptr<T> module) {
  static_assert(std::is_base_of_v<RuntimeModule, T>, "a module derives from RuntimeModule");
  if (!module) throw std::invalid_argument("no module to add");
  const std::size_t slot = Detail::ModuleSlot<T>();
  if (FindModule<T>()) throw std::logic_error("a runtime holds one module of each type");
  T& added = *module;
  HookIn(std::move(module), slot);
  return added;
}

template <class T>
T* Runtime::FindModule() const {
  const std::size_t slot = Detail::ModuleSlot<T>();
  return slot < _modulesBySlot.size() ? static_cast<T*>(_modulesBySlot[slot]) : nullptr;
}

template <class T>
T& Runtime::Module() {
  if (T* existing = FindModule<T>()) return *existing;
  if constexpr (std::is_constructible_v<T, Runtime&>) {
    return AddModule(std::make_shared<T>(*this));
  } else {
    return AddModule(std::make_shared<T>());
  }
}

// Shortcuts for game code on the current runtime.
void Destroy(SceneObject& object, double delaySeconds = 0.0);
void Destroy(Component& component, double delaySeconds = 0.0);
void Destroy(Transform& transform, double delaySeconds = 0.0);
void Destroy(Object& object, double delaySeconds = 0.0);
template <class T>
void Destroy(T* object, double delaySeconds = 0.0) {
  if (object) Destroy(*object, delaySeconds);
}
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
