#include "app/types_command.h"

#include <ostream>

namespace App {

int RunTypesCommand(const CommandLine&, std::ostream&, std::ostream& err) {
  err << "cardduel: 'types' is not available yet\n";
  return 2;
}

}  // namespace App
