#pragma once

#include <array>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace Engine {

// A fading ribbon behind a moving object (a flying card), drawn in the window. Each frame, after
// LateUpdate has moved things, the object's world position goes into a fixed ring of points;
// the ribbon runs through the points of the last `time` seconds, narrowing and fading towards
// the oldest. An object moving slower than `minSpeed` adds none, so a card held in a hand leaves
// no ribbon, and a jump too far for one frame (a pooled object put somewhere new) starts afresh.
// Switching the object off or on empties the ring. Nothing is allocated after the object exists.
class TrailRibbon final : public Cloneable<TrailRibbon> {
public:
  static constexpr int Capacity = 32;
  // A move longer than this in one frame is a jump, not a flight.
  static constexpr float JumpDistance = 4.0f;

  struct Point {
    Vector3 position{0.0f};
    double time = 0.0;  // game seconds
  };

  // Authored.
  float time = 0.25f;   // game seconds a point stays in the ribbon
  float width = 0.3f;   // world units across at the newest point, none at the oldest
  Color color{1.0f, 1.0f, 1.0f, 0.6f};
  float minSpeed = 1.5f;  // world units a second

  void OnEnable() override { Clear(); }
  void OnDisable() override { Clear(); }
  void LateUpdate() override;

  // Adds where the object is at a game time, as LateUpdate does.
  void Sample(const Vector3& position, double now);
  void Clear() {
    _count = 0;
    _seen = false;
  }
  // Points in the ring, newest first: At(0) is the latest.
  int Count() const { return _count; }
  const Point& At(int index) const { return _points[static_cast<std::size_t>((_head - index + Capacity) % Capacity)]; }
  // How much of the ribbon a point of this age keeps: 1 new, falling to 0 at `time` seconds old.
  float Fade(double age) const;

private:
  void Push(const Vector3& position, double now);

  std::array<Point, Capacity> _points{};
  Point _last;  // where the object was at the last sample, moving or not
  bool _seen = false;
  int _head = 0;
  int _count = 0;
};

}  // namespace Engine
