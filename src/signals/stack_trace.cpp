/*
 * Builds debug entries stamped with a random id and the current frame, and formats them as text.
 */
#include "signals/stack_trace.h"

#include <limits>
#include <random>

#include "platform/core/runtime.h"
#include "platform/core/time.h"

namespace Corvane {
namespace {

// Ids come from their own generator so that making an entry never moves the game's seeded one.
int NewId() {
  static std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive, so the - 1 keeps int's maximum from being drawn.
  std::uniform_int_distribution<int> range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max() - 1);
  return range(generator);
}

int CurrentFrame() {
  // Without a runtime the frame is 0 and Time is not asked.
  return Engine::Runtime::Exists() ? static_cast<int>(Engine::Time::FrameCount()) : 0;
}

}  // namespace

StackTraceEntry::StackTraceEntry() : _id(NewId()), _frameCount(CurrentFrame()) {}

StackTraceEntry::StackTraceEntry(std::any value, std::string valueText)
    : _id(NewId()),
      _frameCount(CurrentFrame()),
      _value(std::move(value)),
      _valueText(std::move(valueText)),
      _constructedWithValue(true) {}

std::string StackTraceEntry::ToString() const {
  // The flag decides, not _value: frame 12 with text "5" gives "12   [5] ", as _stackTrace stays
  // empty.
  if (_constructedWithValue) return std::to_string(_frameCount) + "   [" + _valueText + "] " + _stackTrace;
  return std::to_string(_frameCount) + " " + _stackTrace;
}

}  // namespace Corvane
