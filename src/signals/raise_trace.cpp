#include "signals/raise_trace.h"

#include "signals/game_event_base.h"

namespace Corvane {

void RaiseTrace::Write(const GameEventBase<>& channel) {
  Engine::Trace::Write("channel.raise", {{"channel", channel.Name()}});
}

void RaiseTrace::Write(const GameEventBase<>& channel, std::string_view payload) {
  Engine::Trace::Write("channel.raise", {{"channel", channel.Name()}, {"payload", payload}});
}

}  // namespace Corvane
