#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

// The kinds of haptic the service knows, in its order.
enum class HapticKind : std::int32_t {
  Selection,
  Success,
  Warning,
  Failure,
  LightImpact,
  MediumImpact,
  HeavyImpact,
  RigidImpact,
  SoftImpact,
  None,
};

const char* HapticKindName(HapticKind kind);

// How a request may be rendered where the device has no haptic engine. The game asks for
// neither.
struct HapticOptions {
  bool vibrateFallback = false;   // a plain vibration instead
  bool controllerRumble = false;  // a game controller's rumble as well
};

// Renders haptics: the desktop backend with a short camera shake, the headless one as trace lines.
// Main thread only.
class HapticsBackend {
public:
  virtual ~HapticsBackend() = default;
  // Prepares the device's haptic engine where one needs it; may run more than once.
  virtual void Initialize() = 0;
  virtual void Play(HapticKind kind, const HapticOptions& options) = 0;
};

// The haptics service the game calls.
class Haptics {
public:
  static void Initialize();
  // Every kind passes through, None included: what it feels like is the backend's business.
  static void Play(HapticKind kind, const HapticOptions& options = {});
  // The one installed last by a live HapticsBackendScope, else the process's headless backend.
  static HapticsBackend& Backend();
};

class HapticsBackendScope {
public:
  explicit HapticsBackendScope(HapticsBackend& backend);
  ~HapticsBackendScope();
  HapticsBackendScope(const HapticsBackendScope&) = delete;
  HapticsBackendScope& operator=(const HapticsBackendScope&) = delete;

private:
  HapticsBackend* _previous;
};

// Writes "haptic.init" ({}) for each initialisation and "haptic.play" ({haptic}: the kind's name)
// for each request, and keeps the latest kinds it was asked for (for tests): at most
// HistoryLimit, the oldest half dropped when full, so a long run neither grows nor allocates.
class HeadlessHapticsBackend final : public HapticsBackend {
public:
  static constexpr std::size_t HistoryLimit = 256;
  HeadlessHapticsBackend() { played.reserve(HistoryLimit); }
  void Initialize() override;
  void Play(HapticKind kind, const HapticOptions& options) override;

  int initializations = 0;
  std::vector<HapticKind> played;
};

}  // namespace Engine
