// The typed collections for the first half of the value types.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::CollectionsFirstHalf() { CollectionsOf(Share<VariableValues, 0, 2>{}); }

}  // namespace Corvane
