#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// One line of the game's log or of the engine's diagnostics.
struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string message;
  std::string context;  // name of the object the line is about; empty when none
};

// Receives every line written while it is installed.
using LogSink = std::function<void(const LogLine&)>;

// The game's log. The game switches it off at start-up, after which nothing is written for the
// rest of the run. Lines go to standard error unless a sink is installed.
class Log {
public:
  static void Info(std::string_view message, const Object* context = nullptr);
  static void Warning(std::string_view message, const Object* context = nullptr);
  static void Error(std::string_view message, const Object* context = nullptr);
  static void Write(LogLevel level, std::string_view message, const Object* context = nullptr);

  static bool Enabled();
  static void SetEnabled(bool enabled);

  // Replaces the sink; an empty sink restores standard error. Returns the previous sink.
  static LogSink SetSink(LogSink sink);
};

// Engine diagnostics: load errors, a corrupt save file and the like. Never switched off, so an
// author or player always learns what went wrong. Lines go to standard error and to every
// listener (the headless trace listens here).
class Diagnostics {
public:
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  static LogSink SetSink(LogSink sink);
};

// Formats a line the way both writers print it: "warning: message [Context]".
std::string FormatLogLine(const LogLine& line);

// Collects lines of the log and the diagnostics for a test, and silences standard error while
// alive. Restores the previous sinks when destroyed.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const { return _lines; }
  bool Contains(std::string_view fragment) const;
  void Clear() { _lines.clear(); }

private:
  std::vector<LogLine> _lines;
  LogSink _previousLog;
  LogSink _previousDiagnostics;
};

}  // namespace Engine
