#pragma once

#include <cstddef>
#include <ostream>
#include <utility>

#include "platform/core/log.h"

namespace App {

// Puts the process-wide log state back after a run, so runs in one process do not leak into
// each other (the game switches its log off).
class LogStateGuard {
public:
  LogStateGuard() : _enabled(Engine::Log::Enabled()) { Engine::Log::SetEnabled(true); }
  ~LogStateGuard() { Engine::Log::SetEnabled(_enabled); }
  LogStateGuard(const LogStateGuard&) = delete;
  LogStateGuard& operator=(const LogStateGuard&) = delete;

private:
  bool _enabled;
};

// Sends the game's own log nowhere for its lifetime: in the window without a trace, the player's
// terminal gets the program's messages and the engine's diagnostics, not the game's chatter.
class LogDropped {
public:
  LogDropped() : _previous(Engine::Log::SetSink([](const Engine::LogLine&) {})) {}
  ~LogDropped() { Engine::Log::SetSink(std::move(_previous)); }
  LogDropped(const LogDropped&) = delete;
  LogDropped& operator=(const LogDropped&) = delete;

private:
  Engine::LogSink _previous;
};

// Sends engine diagnostics to the command's error stream and counts the errors among them.
class DiagnosticsCounter {
public:
  explicit DiagnosticsCounter(std::ostream& err) {
    _previous = Engine::Diagnostics::SetSink([this, &err](const Engine::LogLine& line) {
      if (line.level == Engine::LogLevel::Error) ++_errors;
      err << Engine::FormatLogLine(line) << '\n';
    });
  }
  ~DiagnosticsCounter() { Engine::Diagnostics::SetSink(std::move(_previous)); }
  DiagnosticsCounter(const DiagnosticsCounter&) = delete;
  DiagnosticsCounter& operator=(const DiagnosticsCounter&) = delete;

  std::size_t Errors() const { return _errors; }

private:
  Engine::LogSink _previous;
  std::size_t _errors = 0;
};

}  // namespace App
