/*
 * Routes haptic requests to the installed backend, or to a headless one that records and traces
 * them. Scopes swap the installed backend and restore the earlier one, and the name table serves
 * both the traces and the enum registration.
 */
#include "platform/media/haptics.h"

#include "platform/assets/type_builder.h"
#include "platform/trace/trace.h"

namespace Engine {
namespace {

HapticsBackend* g_installed = nullptr;

// The position in this table is the enum's numeric value, both for lookup and for registration, so
// the order must match HapticKind.
constexpr const char* kKindNames[] = {"Selection",    "Success",     "Warning",     "Failure",    "LightImpact",
                                      "MediumImpact", "HeavyImpact", "RigidImpact", "SoftImpact", "None"};

}  // namespace

// A value outside the table reads as "None"; a negative one becomes a huge index and is caught by
// the same test.
const char* HapticKindName(HapticKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < std::size(kKindNames) ? kKindNames[index] : "None";
}

void Haptics::Initialize() { Backend().Initialize(); }

void Haptics::Play(HapticKind kind, const HapticOptions& options) { Backend().Play(kind, options); }

HapticsBackend& Haptics::Backend() {
  static HeadlessHapticsBackend headless;
  return g_installed ? *g_installed : headless;
}

// Nested scopes must end in reverse order to restore the right backend.
HapticsBackendScope::HapticsBackendScope(HapticsBackend& backend) : _previous(g_installed) { g_installed = &backend; }

HapticsBackendScope::~HapticsBackendScope() { g_installed = _previous; }

void HeadlessHapticsBackend::Initialize() {
  ++initializations;
  Trace::Write("haptic.init");
}

void HeadlessHapticsBackend::Play(HapticKind kind, const HapticOptions&) {
  // Dropping the older half at once bounds the history and avoids shifting the whole list on every
  // later call.
  if (played.size() >= HistoryLimit) {
    played.erase(played.begin(), played.begin() + static_cast<std::ptrdiff_t>(HistoryLimit / 2));
  }
  played.push_back(kind);
  Trace::Write("haptic.play", {{"haptic", HapticKindName(kind)}});
}

namespace {

const TypeRegistration registration([] {
  std::vector<std::pair<std::string, std::int64_t>> values;
  for (std::size_t i = 0; i < std::size(kKindNames); ++i)
    values.emplace_back(kKindNames[i], static_cast<std::int64_t>(i));
  RegisterEnum<HapticKind>("HapticKind", std::move(values));
});

}  // namespace
}  // namespace Engine
