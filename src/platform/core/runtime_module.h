#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace Engine {

// Points in the frame where engine modules (input, physics, reactive streams, tweens, animators,
// rendering, tracing) plug their work in. Runtime's comment gives the whole frame in order.
enum class FrameHook {
  Input,          // before everything else: finger, key and window events
  PhysicsStep,    // inside each fixed step, after FixedUpdate
  PhysicsEvents,  // inside each fixed step, after the physics step
  Inbox,          // after the scene step, before Start: work handed back from other threads
  Reactive,       // after Update: timers, delays, per-frame streams, value watchers
  Tweens,
  Animators,
  Render,         // after LateUpdate
  TraceFlush,
  Count
};

// The point's name as written above ("PhysicsStep"), for messages.
constexpr const char* FrameHookName(FrameHook hook) {
  switch (hook) {
    case FrameHook::Input: return "Input";
    case FrameHook::PhysicsStep: return "PhysicsStep";
    case FrameHook::PhysicsEvents: return "PhysicsEvents";
    case FrameHook::Inbox: return "Inbox";
    case FrameHook::Reactive: return "Reactive";
    case FrameHook::Tweens: return "Tweens";
    case FrameHook::Animators: return "Animators";
    case FrameHook::Render: return "Render";
    case FrameHook::TraceFlush: return "TraceFlush";
    case FrameHook::Count: break;
  }
  return "?";
}

// Some of the frame points.
class FrameHookSet {
public:
  constexpr FrameHookSet() = default;
  constexpr FrameHookSet(std::initializer_list<FrameHook> hooks) {
    for (const FrameHook hook : hooks) _bits |= Bit(hook);
  }
  constexpr bool Has(FrameHook hook) const { return (_bits & Bit(hook)) != 0; }

private:
  static constexpr std::uint32_t Bit(FrameHook hook) { return std::uint32_t{1} << static_cast<unsigned>(hook); }
  std::uint32_t _bits = 0;
};

// A piece of the engine owned by one runtime and run at fixed points of its frame: input, the
// reactive scheduler, tweens, the main-thread inbox, and next physics, the slicer, the animator,
// the renderer, HTTP. A module is added once with Runtime::AddModule (or made on first use with
// Runtime::Module<T>()); from then on the runtime calls RunHook at each point that Hooks() names,
// after the work added at that point before it. The runtime destroys its modules in the reverse
// order they were added, once every scene has been unloaded, so components may use any module
// up to their OnDestroy. A module's destructor must not reach other modules.
class RuntimeModule {
public:
  virtual ~RuntimeModule() = default;

  // The points of the frame the module works at; read once, when it is added.
  virtual FrameHookSet Hooks() const = 0;
  // The module's work at one of those points.
  virtual void RunHook(FrameHook hook) = 0;
};

namespace Detail {
// A small number for each module type, so the runtime finds a module with one array read.
std::size_t NextModuleSlot();
template <class T>
std::size_t ModuleSlot() {
  static const std::size_t slot = NextModuleSlot();
  return slot;
}
}  // namespace Detail

}  // namespace Engine
