/*
 * Registers TestLabel and its SetText operation through a namespace-scope object, without a call
 * from the tests.
 */
#include "toolkit_support.h"

#include "platform/assets/type_builder.h"

namespace ToolkitTests {
namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<TestLabel>("ToolkitTestLabel").Operation("SetText", &TestLabel::SetText);
});

}  // namespace
}  // namespace ToolkitTests
