/*
 * Holds the one screen description shared by the whole process and counts its changes. The setters
 * raise the version only when a value really changes, so a layout can compare version numbers
 * instead of sizes. A Scope copies the state when built and restores it through the same setters.
 */
#include "platform/ui/screen.h"

#include <stdexcept>

namespace Engine {
namespace {

struct ScreenState {
  int width = Screen::DefaultWidth;
  int height = Screen::DefaultHeight;
  bool hasSafeArea = false;
  Rect safeArea;
  std::uint64_t version = 0;
};

// A local static is built on first use, so other static initializers can already call Screen.
ScreenState& State() {
  static ScreenState state;
  return state;
}

}  // namespace

int Screen::Width() { return State().width; }
int Screen::Height() { return State().height; }
float Screen::Aspect() { return static_cast<float>(State().width) / static_cast<float>(State().height); }

void Screen::SetSize(int width, int height) {
  // Checked before anything is stored, so the state never holds a zero height for Aspect to divide
  // by.
  if (width <= 0 || height <= 0) throw std::invalid_argument("a screen needs a positive width and height");
  ScreenState& state = State();
  if (state.width == width && state.height == height) return;
  state.width = width;
  state.height = height;
  ++state.version;
}

Rect Screen::SafeArea() {
  const ScreenState& state = State();
  if (state.hasSafeArea) return state.safeArea;
  return {0.0f, 0.0f, static_cast<float>(state.width), static_cast<float>(state.height)};
}

void Screen::SetSafeArea(const Rect& area) {
  ScreenState& state = State();
  if (state.hasSafeArea && state.safeArea == area) return;
  state.hasSafeArea = true;
  state.safeArea = area;
  ++state.version;
}

void Screen::ClearSafeArea() {
  ScreenState& state = State();
  if (!state.hasSafeArea) return;
  state.hasSafeArea = false;
  ++state.version;
}

std::uint64_t Screen::Version() { return State().version; }

void Screen::Reset() {
  // Goes through the setters, so the version rises by zero, one or two depending on what differed.
  SetSize(DefaultWidth, DefaultHeight);
  ClearSafeArea();
}

Screen::Scope::Scope()
    : _width(State().width), _height(State().height), _hasSafeArea(State().hasSafeArea), _safeArea(State().safeArea) {}

// The version is not rolled back: undoing a change counts as another change. Nested scopes must
// end in reverse order, or an older screen is restored too early.
Screen::Scope::~Scope() {
  SetSize(_width, _height);
  if (_hasSafeArea) {
    SetSafeArea(_safeArea);
  } else {
    ClearSafeArea();
  }
}

}  // namespace Engine
