// The typed channels and their listeners for the second third of the payloads.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::ChannelsSecondThird() { ChannelsOf(Share<ChannelPayloads, 1, 3>{}); }

}  // namespace Corvane
