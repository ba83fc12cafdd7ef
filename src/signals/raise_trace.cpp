/*
 * Hands the trace writer a channel's name and either null or a pointer to the payload text.
 */
#include "signals/raise_trace.h"

#include "signals/game_event_base.h"

namespace Corvane {

void RaiseTrace::Write(const GameEventBase<>& channel) {
  if (s_writer) s_writer(channel.Name(), nullptr);
}

void RaiseTrace::Write(const GameEventBase<>& channel, std::string_view payload) {
  if (s_writer) s_writer(channel.Name(), &payload);
}

}  // namespace Corvane
