/*
 * Finds a label's SetText operation through the type registry and calls it. The authoring check
 * and the run-time call share one lookup, so they accept the same components.
 */
#include "toolkit/label_text.h"

#include <typeindex>

#include "platform/assets/type_registry.h"

namespace Toolkit {
namespace {

const Engine::OperationInfo* FindSetText(const Engine::Component& label) {
  const Engine::TypeRegistry& registry = Engine::TypeRegistry::Instance();
  const Engine::TypeInfo* type = registry.TypeOf(label);
  if (!type) return nullptr;
  for (const Engine::OperationInfo* operation : registry.FindOperations(*type, "SetText")) {
    // The count is tested before the first element is read. Overloads with other parameters are
    // passed over, which lets invokeWith receive a std::string's address.
    if (operation->invokeWith && operation->parameterIds.size() == 1 &&
        operation->parameterIds[0] == std::type_index(typeid(std::string))) {
      return operation;
    }
  }
  return nullptr;
}

}  // namespace

bool SetLabelText(Engine::Component& label, const std::string& text) {
  const Engine::OperationInfo* operation = FindSetText(label);
  if (!operation) return false;
  operation->invokeWith(label, &text);
  return true;
}

bool TakesLabelText(const Engine::Component& label) { return FindSetText(label) != nullptr; }

}  // namespace Toolkit
