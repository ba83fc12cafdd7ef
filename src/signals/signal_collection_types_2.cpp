// The typed collections for the second half of the value types.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::CollectionsSecondHalf() { CollectionsOf(Share<VariableValues, 1, 2>{}); }

}  // namespace Corvane
