#pragma once

#include "platform/core/math.h"
#include "platform/media/haptics.h"

namespace Engine {

// Haptics on a desktop: a short camera shake whose strength and length follow the kind, and a
// rumble of the first game controller when one is connected. Requests are traced as the headless
// backend traces them, so windowed and headless runs of one game write the same lines.
class DesktopHapticsBackend final : public HapticsBackend {
public:
  DesktopHapticsBackend();
  ~DesktopHapticsBackend() override;
  DesktopHapticsBackend(const DesktopHapticsBackend&) = delete;
  DesktopHapticsBackend& operator=(const DesktopHapticsBackend&) = delete;

  void Initialize() override;
  void Play(HapticKind kind, const HapticOptions& options) override;

  // Strength (world units) and length (seconds) of the shake a kind gives; 0 for none.
  static float ShakeStrength(HapticKind kind);
  static float ShakeSeconds(HapticKind kind);

  // The camera's offset at this real time: a decaying shake, nothing once it is over.
  Vector3 CameraOffset(double now) const;

private:
  void* _controller = nullptr;
  HeadlessHapticsBackend _trace;
  double _start = 0.0;
  float _strength = 0.0f;
  float _seconds = 0.0f;
};

}  // namespace Engine
