// The typed channels and their listeners for the last third of the payloads.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::ChannelsLastThird() { ChannelsOf(Share<ChannelPayloads, 2, 3>{}); }

}  // namespace Corvane
