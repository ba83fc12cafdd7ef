/*
 * Finds the settings asset by name and keeps it for later calls.
 */
#include "signals/corvane_settings.h"

#include <stdexcept>

#include "platform/core/object.h"

namespace Corvane {

const Corvane_Settings& Corvane_Settings::Instance(const Engine::ReferenceResolver& assets) {
  static Engine::Ref<Corvane_Settings> found;
  if (!found) {
    // An asset of another type casts to null and throws like a missing one.
    found = dynamic_cast<Corvane_Settings*>(assets.FindAsset("Corvane_Settings"));
    if (!found) throw std::runtime_error("no data asset \"Corvane_Settings\" of type Corvane_Settings");
  }
  return *found;
}

}  // namespace Corvane
