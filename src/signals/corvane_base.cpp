/*
 * Builds the default text form of a signals asset.
 */
#include "signals/corvane_base.h"

#include "platform/assets/type_registry.h"

namespace Corvane {

std::string CorvaneBaseObject::ToString() const {
  const Engine::TypeInfo* type = Engine::TypeRegistry::Instance().TypeOf(*this);
  // An unregistered class gets the fallback, as in "Door (CorvaneBaseObject)".
  return Name() + " (" + (type ? type->name : std::string("CorvaneBaseObject")) + ")";
}

}  // namespace Corvane
