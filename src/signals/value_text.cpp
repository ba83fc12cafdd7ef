/*
 * Builds text for the value types that the header's integral template leaves out. Single floats
 * and doubles go through Shortest, while the vector, quaternion and Color overloads hand their
 * floats to Components, which formats each with Shortest, so a number reads the same alone or in a
 * tuple. References end in ObjectText, which the header's Ref overload calls with a resolved
 * pointer or null.
 */
#include "signals/value_text.h"

#include <charconv>
#include <cmath>
#include <span>

#include "platform/core/component.h"
#include "platform/core/join.h"
#include "platform/core/number_text.h"
#include "platform/core/scene_object.h"
#include "platform/core/utf8.h"

namespace Corvane {
namespace {

template <class F>
std::string Shortest(F value) {
  // Tested first so that a NaN has one spelling whatever its sign bit.
  if (std::isnan(value)) return "NaN";
  char buffer[64];
  const auto result = Engine::ToShortestChars(buffer, buffer + sizeof(buffer), value);
  // The text ends at result.ptr, so no terminator is needed in the buffer.
  return std::string(buffer, result.ptr);
}

std::string Components(const float* values, std::size_t count) {
  return "(" + Engine::JoinWithCommas(std::span(values, count), [](float value) { return Shortest(value); }) + ")";
}

}  // namespace

std::string ToText(bool value) { return value ? "true" : "false"; }

std::string ToText(char16_t value) { return Engine::Utf8FromCodePoint(value); }

std::string ToText(float value) { return Shortest(value); }

std::string ToText(double value) { return Shortest(value); }

std::string ToText(const std::string& value) { return value; }

// Components reads on from the address of the first element, so a vector's floats must lie next to
// each other.
std::string ToText(const Engine::Vector2& value) { return Components(&value[0], 2); }

std::string ToText(const Engine::Vector3& value) { return Components(&value[0], 3); }

std::string ToText(const Engine::Vector4& value) { return Components(&value[0], 4); }

std::string ToText(const Engine::Quaternion& value) {
  // Copied by name, which fixes the printed order as x, y, z, w whatever the member layout.
  const float components[4] = {value.x, value.y, value.z, value.w};
  return Components(components, 4);
}

std::string ToText(const Engine::Color& value) {
  const float components[4] = {value.r, value.g, value.b, value.a};
  return "RGBA" + Components(components, 4);
}

std::string ToText(const Engine::Color32& value) {
  return "RGBA(" + std::to_string(value.r) + ", " + std::to_string(value.g) + ", " + std::to_string(value.b) + ", " +
         std::to_string(value.a) + ")";
}

std::string ToText(const SceneInfo& value) { return value.SceneName(); }

std::string ObjectText(const Engine::Object* object) {
  if (!object) return "null";
  // Components have no names of their own; they go by their object's.
  if (const auto* component = dynamic_cast<const Engine::Component*>(object)) {
    return component->GetSceneObject().Name();
  }
  return object->Name();
}

}  // namespace Corvane
