/*
 * Samples an object's position once per game-time step and keeps the moving stretch in a ring of
 * points. Sample compares each position with the last, then skips it, adds it or clears the ring;
 * Fade turns a point's age into its strength.
 */
#include "platform/render/trail_ribbon.h"

#include <algorithm>

#include "platform/assets/type_builder.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace Engine {
namespace {

const TypeRegistration registration([] {
  RegisterComponent<TrailRibbon>("TrailRibbon")
      .Summary(
          "A fading ribbon through the object's positions of the last `time` seconds, drawn in the window behind "
          "a flying card; it narrows from `width` to nothing and fades towards the oldest point. Moving slower "
          "than `minSpeed` adds no points.")
      .Field("time", &TrailRibbon::time)
      .Field("width", &TrailRibbon::width)
      .Field("color", &TrailRibbon::color)
      .Field("minSpeed", &TrailRibbon::minSpeed);
});

}  // namespace

void TrailRibbon::LateUpdate() { Sample(GetTransform().Position(), Time::GameTime()); }

void TrailRibbon::Sample(const Vector3& position, double now) {
  if (_seen) {
    const double elapsed = now - _last.time;
    if (elapsed <= 0.0) return;  // this frame's point is in already
    const float moved = glm::length(position - _last.position);
    if (moved > JumpDistance) {
      // Clear also resets _seen, but the lines below set it again, so the landing position becomes
      // the base for the next sample.
      Clear();
    } else if (moved >= minSpeed * static_cast<float>(elapsed)) {
      // Starting to move: the ribbon begins where the object was a frame ago.
      if (_count == 0) Push(_last.position, _last.time);
      Push(position, now);
    }
  }
  // Updated for slow frames too, so speed is measured over one step.
  _last = {position, now};
  _seen = true;
}

void TrailRibbon::Push(const Vector3& position, double now) {
  _head = (_head + 1) % Capacity;
  _points[static_cast<std::size_t>(_head)] = {position, now};
  _count = std::min(_count + 1, Capacity);
}

float TrailRibbon::Fade(double age) const {
  if (time <= 0.0f) return 0.0f;
  // With time 0.25, an age of 0.1 gives 0.6.
  return std::clamp(1.0f - static_cast<float>(age) / time, 0.0f, 1.0f);
}

}  // namespace Engine
