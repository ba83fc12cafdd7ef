#include "app/validate_command.h"

#include <ostream>

namespace App {

int RunValidateCommand(const CommandLine&, std::ostream&, std::ostream& err) {
  err << "cardduel: 'validate' is not available yet\n";
  return 2;
}

}  // namespace App
