#pragma once

#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/runtime_module.h"
#include "platform/tween/ease.h"
#include "platform/tween/tween.h"

namespace Engine {

class Runtime;
class Transform;

enum class TweenPhase : std::uint8_t {
  Free,     // recycled; waiting to be handed out again
  Waiting,  // made; starts in its first step
  Playing,
  Complete,  // kept alive after completing
};

// What a tween drives. The transform properties are built in so the common tweens need no
// callable objects; anything else goes through a getter and a setter.
enum class TweenProperty : std::uint8_t {
  Float,      // getFloat / setFloat
  Vector,     // getVector / setVector
  WorldAxis,  // one axis of transform's world position
  LocalScale,
  LocalRotation,     // shortest arc between two rotations
  LocalEulerAngles,  // Euler angles interpolated one by one, so whole turns count
};

// One tween's state, stored by the manager and reused once the tween is recycled. Factories fill
// in the property and its values after TweenManager::Create; everything else has its default.
struct TweenSlot {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 while free
  TweenPhase phase = TweenPhase::Free;
  TweenProperty property = TweenProperty::Float;
  Ease ease = Ease::Unset;
  LoopType loopType = LoopType::Restart;
  bool relative = false;
  bool keepAlive = false;
  int axis = 0;   // for WorldAxis: 0, 1 or 2
  int loops = 1;  // negative: forever
  int loopsDone = 0;
  float duration = 0.0f;
  double loopElapsed = 0.0;
  std::uint64_t firstStep = 0;  // the first step allowed to advance it

  Ref<Object> target;
  Transform* transform = nullptr;  // for the transform properties; target is its liveness
  Vector3 given{0.0f};             // the end, or the offset in relative mode, as passed at creation
  Vector3 start{0.0f};             // floats use x
  Vector3 end{0.0f};
  Quaternion startRotation = IdentityRotation();
  Quaternion endRotation = IdentityRotation();

  std::function<float()> getFloat;
  std::function<void(float)> setFloat;
  std::function<Vector3()> getVector;
  std::function<void(const Vector3&)> setVector;
  std::function<void()> onComplete;
};

// Tween slots by index, in blocks that stay put while callbacks make more during a step. The first
// block is made with the store, so the tweens of play (a hit's moves, a win's coins) find room
// without allocating; past it another block is added.
class TweenSlotStore {
public:
  static constexpr std::size_t SlotsPerBlock = 64;

  TweenSlotStore() {
    _blocks.reserve(16);
    _blocks.push_back(std::make_unique<TweenSlot[]>(SlotsPerBlock));
  }
  std::size_t size() const { return _size; }
  TweenSlot& operator[](std::size_t index) { return _blocks[index / SlotsPerBlock][index % SlotsPerBlock]; }
  // One more slot at the end, blank.
  TweenSlot& emplace_back() {
    if (_size == _blocks.size() * SlotsPerBlock) _blocks.push_back(std::make_unique<TweenSlot[]>(SlotsPerBlock));
    TweenSlot& slot = (*this)[_size++];
    slot = TweenSlot{};
    return slot;
  }

private:
  std::vector<std::unique_ptr<TweenSlot[]>> _blocks;
  std::size_t _size = 0;
};

// Runs the tweens of one runtime. A module of the runtime, made on first use and run in the
// frame loop's tween step; it lives exactly as long as that runtime.
//
// Every step advances the running tweens in the order they were made, by the frame's scaled
// delta. Tweens made during a step wait for the next one; a completion callback may make,
// restart or kill tweens, its own included. Finished and killed tweens are recycled, so a steady
// cycle of tweens allocates nothing.
class TweenManager final : public RuntimeModule {
public:
  // Use Current(); made by the runtime (Runtime::Module).
  // The bookkeeping lists start with room for a few dozen tweens, so the first tweens of play
  // do not grow them.
  explicit TweenManager(Runtime& runtime) : _runtime(runtime) {
    constexpr std::size_t kRoom = 64;
    _free.reserve(kRoom);
    _order.reserve(kRoom);
    _releasedInStep.reserve(kRoom);
  }
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The manager of the current runtime, made and hooked in if there is none yet.
  static TweenManager& Current();
  // The manager of the current runtime if one was made, else none (also with no runtime).
  static TweenManager* Find();

  FrameHookSet Hooks() const override { return {FrameHook::Tweens}; }
  // Steps the tweens by the frame's scaled delta.
  void RunHook(FrameHook) override;

  // Advances every running tween by this many game seconds: the runtime's tween step.
  void Step(double deltaSeconds);

  // A fresh tween on target, waiting for its first step with default settings.
  TweenSlot& Create(Ref<Object> target, float duration);
  Tween HandleOf(const TweenSlot& slot) const { return Tween(slot.index, slot.generation); }
  // The tween behind a handle, or none when the handle is stale or empty.
  TweenSlot* Resolve(Tween handle);
  const TweenSlot* Resolve(Tween handle) const;

  void Kill(Tween handle);
  void Restart(Tween handle);

  // Tweens not yet recycled: waiting, playing or kept after completing.
  std::size_t ActiveCount() const;
  // Tween slots made so far; stays flat while tweens are recycled.
  std::size_t Capacity() const { return _slots.size(); }

private:
  void Advance(TweenSlot& slot, double deltaSeconds);
  void ReadStart(TweenSlot& slot);
  void Apply(TweenSlot& slot, float eased);
  void Complete(TweenSlot& slot);
  void Release(TweenSlot& slot);
  void Clear(TweenSlot& slot);

  Runtime& _runtime;
  TweenSlotStore _slots;
  std::vector<std::uint32_t> _free;
  // Handles in the order the tweens were made; stale entries are dropped after each step.
  std::vector<Tween> _order;
  // Released during a step: cleared after it, so nothing a running callback owns is destroyed.
  std::vector<std::uint32_t> _releasedInStep;
  std::uint64_t _stepIndex = 0;
  bool _stepping = false;
  bool _orderHasStale = false;
};

}  // namespace Engine
