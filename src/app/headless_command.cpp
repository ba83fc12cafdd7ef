#include "app/headless_command.h"

#include <ostream>

namespace App {

int RunHeadlessCommand(const CommandLine&, std::ostream&, std::ostream& err) {
  err << "cardduel: 'headless' is not available yet\n";
  return 2;
}

}  // namespace App
