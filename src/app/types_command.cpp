/*
 * Prints the reference of all types, or the entry of one named type. Usage errors go to `err` with
 * status 2.
 */
#include "app/types_command.h"

#include <ostream>
#include <string>

#include "platform/assets/type_reference.h"

namespace App {

int RunTypesCommand(const CommandLine& line, std::ostream& out, std::ostream& err) {
  if (!line.words.empty() && (line.words.front() == "--help" || line.words.front() == "-h")) {
    out << kTypesUsage;
    return 0;
  }
  for (const std::string& word : line.words) {
    // Every word is checked for a dash before the words are counted, so a mistyped option is named
    // as such.
    if (word.starts_with('-')) {
      err << "cardduel types: unknown option " << word << "\n" << kTypesUsage;
      return 2;
    }
  }
  if (line.words.size() > 1) {
    err << "cardduel types: takes at most one type name\n" << kTypesUsage;
    return 2;
  }
  if (line.words.empty()) {
    out << Engine::TypeReference();
    return 0;
  }
  const std::string entry = Engine::TypeReferenceEntry(line.words.front());
  // An empty entry means the name is unknown.
  if (entry.empty()) {
    err << "cardduel: no type or enum named \"" << line.words.front() << "\" (cardduel types lists them all)\n";
    return 1;
  }
  out << entry;
  return 0;
}

}  // namespace App
