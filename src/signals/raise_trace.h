#pragma once

#include <string_view>

namespace Corvane {

template <class T>
class GameEventBase;

// Every raise writes one trace record while a trace is on: kind "channel.raise" with the channel
// asset's name and, for a raise that carries one, the payload's text (a variable's payload-less
// raise carries its value). While it is off a raise pays one test of a flag and builds no text.
class RaiseTrace {
public:
  using Writer = void (*)(std::string_view channel, const std::string_view* payload);

  static bool On() { return s_writer != nullptr; }
  // Turns the records on with a writer that receives them, or off with null.
  static void SetWriter(Writer writer) { s_writer = writer; }

  static void Write(const GameEventBase<void>& channel);
  static void Write(const GameEventBase<void>& channel, std::string_view payload);

private:
  static inline Writer s_writer = nullptr;
};

}  // namespace Corvane
