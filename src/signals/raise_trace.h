#pragma once

#include <string_view>

#include "platform/trace/trace.h"

namespace Corvane {

template <class T>
class GameEventBase;

// Every raise writes one trace line while a trace is open: kind "channel.raise" with the channel
// asset's name and, for a raise that carries one, the payload's text (a variable's payload-less
// raise carries its value). While none is open a raise pays one test and builds no text.
class RaiseTrace {
public:
  static bool On() { return Engine::Trace::On(); }
  static void Write(const GameEventBase<void>& channel);
  static void Write(const GameEventBase<void>& channel, std::string_view payload);
};

}  // namespace Corvane
