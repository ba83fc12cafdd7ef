#pragma once

#include <cstdint>

#include "platform/core/math.h"

namespace Engine {

// A rectangle in pixels or canvas units: origin at its bottom-left corner, y up.
struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vector2 Min() const { return {x, y}; }
  Vector2 Max() const { return {x + width, y + height}; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 Size() const { return {width, height}; }
  // Edges count as inside, so a point on the border between two rectangles hits both.
  bool Contains(Vector2 point) const {
    return point.x >= x && point.y >= y && point.x <= x + width && point.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The screen the game draws on: its size in pixels and the part of it that is safe for interface
// content (clear of notches and rounded corners), both in pixels with the origin bottom-left.
//
// The window sets them from the device; headless runs from the command line. Until a safe
// rectangle is set it is the whole screen, and follows the size; once set it stays as set when
// the size changes, as a device reports the two separately. Every change bumps Version(), so
// layouts can tell that they are stale.
class Screen {
public:
  static constexpr int DefaultWidth = 1080;
  static constexpr int DefaultHeight = 1920;

  static int Width();
  static int Height();
  static Vector2 Size() { return {static_cast<float>(Width()), static_cast<float>(Height())}; }
  // Width over height.
  static float Aspect();
  static void SetSize(int width, int height);

  static Rect SafeArea();
  static void SetSafeArea(const Rect& area);
  // Back to the whole screen, following the size again.
  static void ClearSafeArea();

  static std::uint64_t Version();

  // Puts the default screen back: 1080 x 1920, safe everywhere.
  static void Reset();

  // Sets a screen for a while (a run, a test) and puts the previous one back when it ends.
  class Scope {
  public:
    Scope();
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    int _width;
    int _height;
    bool _hasSafeArea;
    Rect _safeArea;
  };
};

}  // namespace Engine
