// The typed channels and their listeners for the first third of the payloads.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::ChannelsFirstThird() { ChannelsOf(Share<ChannelPayloads, 0, 3>{}); }

}  // namespace Corvane
