/*
 * Prints the engine's type reference, whole or for one named type, sending results to `out` and
 * mistakes to `err`.
 */
#include "app/types_command.h"

#include <ostream>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "platform/assets/type_reference.h"

namespace App {

int RunTypesCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  bool help = false;
  std::string error;
  std::vector<std::string> names;
  // The empty table means this command adds no options of its own; its plain words are gathered in
  // `names`.
  if (!ReadCommandOptions(line.words, {}, help, error, &names)) {
    err << "cardduel types: " << error << "\n" << kTypesUsage;
    return 2;
  }
  if (help) {
    out << kTypesUsage;
    return 0;
  }
  if (names.size() > 1) {
    err << "cardduel types: takes at most one type name\n" << kTypesUsage;
    return 2;
  }
  if (names.empty()) {
    out << Engine::TypeReference();
    return 0;
  }
  const std::string entry = Engine::TypeReferenceEntry(names.front());
  // An empty entry is how an unknown name shows; the command line itself was well formed, hence 1
  // and not 2.
  if (entry.empty()) {
    err << "cardduel: no type or enum named \"" << names.front() << "\" (cardduel types lists them all)\n";
    return 1;
  }
  out << entry;
  return 0;
}

}  // namespace App
