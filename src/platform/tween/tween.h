#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/tween/ease.h"

namespace Engine {

// How a tween with several loops plays each one after the first.
enum class LoopType : std::uint8_t {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // every second loop plays the first one backwards, end to start
};

// A handle to a tween: one value of one target driven from a start to an end over a duration of
// game time, advanced in the frame loop's tween step.
//
// The tween reads its start value (and, in relative mode, computes its end) in its first step,
// not when it is made, so a tween made now runs from the target's pose at the moment it starts:
// a tween made before the tween step of a frame starts and moves in that step; one made during
// the step (in a completion callback) starts in the next frame's step.
//
// A handle is an index and a generation, cheap to copy. Once its tween is killed or recycled the
// handle is stale: every call on it does nothing and the queries read false. The setters return
// the handle so they chain; they are meant for the moment the tween is made, and relative mode
// only counts if set before the first step.
class Tween {
public:
  Tween() = default;

  // Drives a float or a vector through a getter and a setter while the target lives. The getter
  // is called once, in the first step; the setter in every step until the tween ends. When the
  // target is destroyed the tween is killed without calling either again.
  static Tween To(Ref<Object> target, std::function<float()> getter, std::function<void(float)> setter, float end,
                  float duration);
  static Tween To(Ref<Object> target, std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                  const Vector3& end, float duration);

  // Unset gives the default ease.
  Tween SetEase(Ease ease) const;
  // Plays the tween count times (-1, or any negative count, forever; 0 counts as 1). With Yoyo
  // and an even count the value ends at the start.
  Tween SetLoops(int count, LoopType type = LoopType::Restart) const;
  // In relative mode the end given at creation is an offset: end = start + offset, computed in the
  // first step.
  Tween SetRelative(bool relative = true) const;
  // Runs once after the last loop, after the final value is set. Not on Kill, not when the target
  // is gone, never for endless loops. Restarting plays it again.
  Tween OnComplete(std::function<void()> callback) const;
  // Keeps the tween after it completes instead of recycling it, so it can be restarted. A kept
  // tween lives until it is killed or its runtime ends.
  Tween SetKeepAlive(bool keepAlive = true) const;

  // Stops the tween where it is, without its completion callback, and recycles it.
  void Kill() const;
  // Plays the tween again from its beginning, with the start and end computed in its first step
  // (the target's current value is not read again). It moves again from the next step on.
  void Restart() const;

  // The tween has not been killed or recycled.
  bool IsActive() const;
  // Made or restarted and not yet complete.
  bool IsPlaying() const;
  // Complete and kept alive.
  bool IsComplete() const;

  std::uint32_t Index() const { return _index; }
  std::uint32_t Generation() const { return _generation; }
  friend bool operator==(const Tween&, const Tween&) = default;

private:
  friend class TweenManager;
  Tween(std::uint32_t index, std::uint32_t generation) : _index(index), _generation(generation) {}

  std::uint32_t _index = 0;
  std::uint32_t _generation = 0;  // 0 is the empty handle
};

}  // namespace Engine
