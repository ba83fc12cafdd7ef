#include "platform/core/runtime.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

namespace Engine {
namespace {
// Room the frame loop's lists take up front, so a duel's components coming and going (cards from
// the pool, cut pieces, effects) do not grow them mid-play.
constexpr std::size_t kReservedUpdating = 512;
constexpr std::size_t kReservedStarting = 128;
constexpr std::size_t kReservedDestroys = 64;
}  // namespace

Runtime::Runtime() : _scenes(this, &_clock) {
  if (s_current) throw std::logic_error("only one engine runtime may exist at a time");
  s_current = this;
  _pendingStart.reserve(kReservedStarting);
  _updateList.reserve(kReservedUpdating);
  _pendingDestroys.reserve(kReservedDestroys);
  _dueDestroys.reserve(kReservedDestroys);
}

Runtime::~Runtime() {
  _scenes.UnloadAll();
  ProcessDestructions();
  DestroyModules();
  s_current = nullptr;
}

std::size_t Detail::NextModuleSlot() {
  static std::size_t next = 0;
  return next++;
}

void Runtime::HookIn(std::shared_ptr<RuntimeModule> module, std::size_t slot) {
  RuntimeModule* raw = module.get();
  const FrameHookSet hooks = raw->Hooks();
  for (std::size_t i = 0; i < static_cast<std::size_t>(FrameHook::Count); ++i) {
    const auto hook = static_cast<FrameHook>(i);
    if (hooks.Has(hook)) _hooks[i].Subscribe([raw, hook] { raw->RunHook(hook); });
  }
  if (_modulesBySlot.size() <= slot) _modulesBySlot.resize(slot + 1, nullptr);
  _modulesBySlot[slot] = raw;
  _modules.push_back(std::move(module));
}

void Runtime::DestroyModules() {
  // No frame work runs any more, and each module is out of the lookup before it goes.
  for (Event<>& hooks : _hooks) hooks.Clear();
  while (!_modules.empty()) {
    std::shared_ptr<RuntimeModule> last = std::move(_modules.back());
    _modules.pop_back();
    std::replace(_modulesBySlot.begin(), _modulesBySlot.end(), last.get(), static_cast<RuntimeModule*>(nullptr));
    last.reset();
  }
}

Disposable Runtime::AddHook(FrameHook hook, std::function<void()> work) {
  return _hooks[static_cast<std::size_t>(hook)].Subscribe(std::move(work));
}

void Runtime::RunHooks(FrameHook hook) {
  Event<>& hooks = _hooks[static_cast<std::size_t>(hook)];
  if (!hooks.Empty()) hooks.Invoke();
}

void Runtime::Frame(double realDeltaSeconds) {
  _clock.BeginFrame(realDeltaSeconds);
  RunHooks(FrameHook::Input);
  _scenes.ProcessPendingOperations(_clock.frameCount);
  RunHooks(FrameHook::Inbox);
  RunStarts();
  RunFixedSteps();
  ForEachUpdating([](Component& c) { c.Update(); });
  RunHooks(FrameHook::Reactive);
  RunHooks(FrameHook::Tweens);
  RunHooks(FrameHook::Animators);
  ForEachUpdating([](Component& c) { c.LateUpdate(); });
  RunHooks(FrameHook::Render);
  RunHooks(FrameHook::TraceFlush);
  ProcessDestructions();
  CompactUpdateList();
}

void Runtime::RunStarts() {
  // A Start may enable more components; they start in this same step.
  for (std::size_t i = 0; i < _pendingStart.size(); ++i) {
    Component* component = _pendingStart[i].Get();
    if (!component) continue;
    SetPendingStart(*component, false);
    if (!component->IsActiveAndEnabled() || component->HasStarted()) continue;
    RunStart(*component);
    std::int32_t& updateIndex = UpdateIndexOf(*component);
    if (component->IsActiveAndEnabled() && updateIndex < 0) {
      updateIndex = static_cast<std::int32_t>(_updateList.size());
      _updateList.push_back(component);
    }
  }
  _pendingStart.clear();
}

void Runtime::RunFixedSteps() {
  const double step = _clock.fixedDeltaTime;
  // A relative tolerance keeps steps whole when scale × real frame equals the step exactly in
  // decimal but not in binary (0.3 × 0.02 against 0.006).
  const double tolerance = step * 1e-6;
  while (_clock.fixedAccumulator + tolerance >= step) {
    _clock.BeginFixedStep(step);
    _clock.inFixedStep = true;
    ForEachUpdating([](Component& c) { c.FixedUpdate(); });
    RunHooks(FrameHook::PhysicsStep);
    RunHooks(FrameHook::PhysicsEvents);
    _clock.inFixedStep = false;
  }
  if (_clock.fixedAccumulator < 0.0) _clock.fixedAccumulator = 0.0;
}

template <class Fn>
void Runtime::ForEachUpdating(Fn&& fn) {
  // Components that start updating during the pass wait for the next one; ones switched off
  // leave a hole that is skipped. A component whose three update calls all turned out to be the
  // do-nothing defaults leaves the list too (colliders, renderers), so a frame costs what runs.
  ++_updateIterations;
  const std::size_t count = _updateList.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* component = _updateList[i];
    if (!component) continue;
    fn(*component);
    if (_updateList[i] == component && UpdatesDoNothing(*component)) {
      _updateList[i] = nullptr;
      UpdateIndexOf(*component) = -1;
      _updateListHasHoles = true;
    }
  }
  --_updateIterations;
}

void Runtime::CompactUpdateList() {
  if (!_updateListHasHoles || _updateIterations > 0) return;
  std::erase(_updateList, nullptr);
  for (std::size_t i = 0; i < _updateList.size(); ++i) UpdateIndexOf(*_updateList[i]) = static_cast<std::int32_t>(i);
  _updateListHasHoles = false;
}

std::size_t Runtime::UpdateListSize() const {
  return static_cast<std::size_t>(std::count_if(_updateList.begin(), _updateList.end(), [](auto* c) { return c; }));
}

void Runtime::ComponentBecameLive(Component& component) {
  if (!component.HasStarted()) {
    if (!IsPendingStart(component)) {
      SetPendingStart(component, true);
      _pendingStart.emplace_back(&component);
    }
    return;
  }
  std::int32_t& updateIndex = UpdateIndexOf(component);
  if (updateIndex < 0) {
    updateIndex = static_cast<std::int32_t>(_updateList.size());
    _updateList.push_back(&component);
  }
}

void Runtime::ComponentStoppedLive(Component& component) {
  std::int32_t& updateIndex = UpdateIndexOf(component);
  if (updateIndex >= 0) {
    _updateList[static_cast<std::size_t>(updateIndex)] = nullptr;
    updateIndex = -1;
    _updateListHasHoles = true;
  }
}

void Runtime::Destroy(SceneObject& object, double delaySeconds) { Enqueue(object, delaySeconds, true); }

void Runtime::Destroy(Component& component, double delaySeconds) {
  // A transform reached as a plain component is still only destroyed with its object.
  if (component.IsAttached() && &component == &component.GetTransform()) {
    Destroy(component.GetTransform(), delaySeconds);
    return;
  }
  Enqueue(component, delaySeconds, false);
}

void Runtime::Destroy(Transform& transform, double /*delaySeconds*/) {
  Diagnostics::Error("a transform cannot be destroyed on its own; destroy its scene object '" +
                     transform.GetSceneObject().Name() + "'");
}

void Runtime::Destroy(Object& object, double /*delaySeconds*/) {
  Diagnostics::Error("'" + object.Name() + "' is not a scene object or component and lives for the whole run");
}

void Runtime::Enqueue(const Object& object, double delaySeconds, bool tree) {
  _pendingDestroys.push_back({object.Handle(), _clock.gameTime + std::max(0.0, delaySeconds), tree});
}

void Runtime::ProcessDestructions() {
  // OnDestroy may ask for more destructions; the ones due now run in this same step.
  for (;;) {
    // The due ones move to the kept list in the order they were asked for; the rest stay in
    // theirs. The list is taken out for the pass, so one that runs this again works on its own.
    std::vector<PendingDestroy> due = std::move(_dueDestroys);
    due.clear();
    const double now = _clock.gameTime;
    std::size_t kept = 0;
    for (const PendingDestroy& pending : _pendingDestroys) {
      if (pending.due > now) {
        _pendingDestroys[kept++] = pending;
      } else {
        due.push_back(pending);
      }
    }
    _pendingDestroys.resize(kept);
    if (due.empty()) {
      _dueDestroys = std::move(due);
      return;
    }
    // The handle is generation-checked, so a live one still names the object of the kind queued.
    for (const PendingDestroy& pending : due) {
      Object* object = Object::Resolve(pending.handle);
      if (!object) continue;
      if (pending.tree) {
        Detail::DestroyTreeNow(static_cast<SceneObject&>(*object));
      } else {
        Detail::DestroyComponentNow(static_cast<Component&>(*object));
      }
    }
    due.clear();
    _dueDestroys = std::move(due);
  }
}

void Destroy(SceneObject& object, double delaySeconds) { Runtime::Current().Destroy(object, delaySeconds); }
void Destroy(Component& component, double delaySeconds) { Runtime::Current().Destroy(component, delaySeconds); }
void Destroy(Transform& transform, double delaySeconds) { Runtime::Current().Destroy(transform, delaySeconds); }
void Destroy(Object& object, double delaySeconds) { Runtime::Current().Destroy(object, delaySeconds); }

SceneManager& Scenes() { return Runtime::Current().Scenes(); }

}  // namespace Engine
