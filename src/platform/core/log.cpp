/*
 * Turns messages into lines and hands each to an installed sink, or to standard error when there
 * is none. The game log and the engine diagnostics share one state object but have separate sinks,
 * and the enabled switch stops just the game log. LogCapture borrows both sinks for its lifetime
 * and then gives them back.
 */
#include "platform/core/log.h"

#include <cstdio>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace Engine {
namespace {

struct LogState {
  bool enabled = true;
  LogSink logSink;
  LogSink diagnosticsSink;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
  static LogState state;
  return state;
}

void WriteToStderr(const LogLine& line) {
  std::string text = FormatLogLine(line);
  text.push_back('\n');
  std::fwrite(text.data(), 1, text.size(), stderr);
}

// A component speaks for its scene object, as a line about "Card" reads better than one about an
// unnamed component.
std::string ContextName(const Object* context) {
  // An empty name makes FormatLogLine leave out the brackets.
  if (!context) return {};
  if (const auto* component = dynamic_cast<const Component*>(context)) {
    return component->GetSceneObject().Name();
  }
  return context->Name();
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}

std::string FormatLogLine(const LogLine& line) {
  std::string text = LogLevelName(line.level);
  text += ": ";
  text += line.message;
  if (!line.context.empty()) {
    text += " [";
    text += line.context;
    text += "]";
  }
  return text;
}

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
  LogState& state = State();
  // Checked before the line is built, so a switched-off log copies no strings and does not read
  // the context object.
  if (!state.enabled) return;
  LogLine line{level, std::string(message), ContextName(context)};
  if (state.logSink) {
    state.logSink(line);
  } else {
    WriteToStderr(line);
  }
}

void Log::Info(std::string_view message, const Object* context) { Write(LogLevel::Info, message, context); }
void Log::Warning(std::string_view message, const Object* context) {
  Write(LogLevel::Warning, message, context);
}
void Log::Error(std::string_view message, const Object* context) { Write(LogLevel::Error, message, context); }

bool Log::Enabled() { return State().enabled; }
void Log::SetEnabled(bool enabled) { State().enabled = enabled; }

LogSink Log::SetSink(LogSink sink) {
  LogSink previous = std::move(State().logSink);
  State().logSink = std::move(sink);
  return previous;
}

void Diagnostics::Write(LogLevel level, std::string_view message) {
  LogLine line{level, std::string(message), {}};
  LogState& state = State();
  if (state.diagnosticsSink) {
    state.diagnosticsSink(line);
  } else {
    WriteToStderr(line);
  }
}

void Diagnostics::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Diagnostics::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Diagnostics::Error(std::string_view message) { Write(LogLevel::Error, message); }

LogSink Diagnostics::SetSink(LogSink sink) {
  LogSink previous = std::move(State().diagnosticsSink);
  State().diagnosticsSink = std::move(sink);
  return previous;
}

// Both sinks hold `this` and append to one list, so lines from the two writers stay in the order
// written. Game log lines still arrive only while the log is enabled.
LogCapture::LogCapture() {
  _previousLog = Log::SetSink([this](const LogLine& line) { _lines.push_back(line); });
  _previousDiagnostics = Diagnostics::SetSink([this](const LogLine& line) { _lines.push_back(line); });
}

// Nested captures must end in reverse order: each puts back the sinks it found, so ending the
// outer one first would later reinstall sinks that point at it.
LogCapture::~LogCapture() {
  Log::SetSink(std::move(_previousLog));
  Diagnostics::SetSink(std::move(_previousDiagnostics));
}

// Looks at the message text alone, not level or context; an empty fragment matches once one line
// is held.
bool LogCapture::Contains(std::string_view fragment) const {
  for (const LogLine& line : _lines) {
    if (line.message.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace Engine
