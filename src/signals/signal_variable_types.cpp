// The typed variables.
#include "signals/signal_types.h"

namespace Corvane {

void SignalTypes::Variables() { VariablesOf(VariableValues{}); }

}  // namespace Corvane
