#include "platform/core/time.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace Engine {
namespace {
const Clock& Read() { return Runtime::Current().GetClock(); }
}  // namespace

float Time::TimeScale() { return static_cast<float>(Read().timeScale); }

void Time::SetTimeScale(float scale) { Runtime::Current().GetClock().timeScale = scale > 0.0f ? scale : 0.0f; }

float Time::DeltaTime() {
  const Clock& clock = Read();
  return static_cast<float>(clock.inFixedStep ? clock.fixedDeltaTime : clock.deltaTime);
}

float Time::UnscaledDeltaTime() { return static_cast<float>(Read().unscaledDeltaTime); }

float Time::FixedDeltaTime() { return static_cast<float>(Read().fixedDeltaTime); }

void Time::SetFixedDeltaTime(float seconds) {
  if (!(seconds > 0.0f)) {
    Diagnostics::Error("fixed step must be positive, not " + std::to_string(seconds) + "; kept the current step");
    return;
  }
  Runtime::Current().GetClock().fixedDeltaTime = seconds;
}

double Time::GameTime() { return Read().gameTime; }
double Time::UnscaledTime() { return Read().unscaledTime; }
double Time::FixedTime() { return Read().fixedTime; }
std::int64_t Time::FrameCount() { return Read().frameCount; }
bool Time::InFixedStep() { return Read().inFixedStep; }

}  // namespace Engine
