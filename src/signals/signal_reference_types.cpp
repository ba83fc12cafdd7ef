// The typed references.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::References() { ReferencesOf(VariableValues{}); }

}  // namespace Corvane
