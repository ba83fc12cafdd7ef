#pragma once

#include <concepts>
#include <cstdint>
#include <string>

#include "platform/assets/field_codec.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "signals/scene_info.h"

namespace Corvane {

// The text form of a payload or variable value, as variables print themselves and as raises are
// traced. Numbers in their shortest exact form, "(x, y, z)" for vectors and rotations,
// "RGBA(r, g, b, a)" for colours, a reference's object name or "null".
std::string ToText(bool value);
std::string ToText(char16_t value);
std::string ToText(float value);
std::string ToText(double value);
std::string ToText(const std::string& value);
std::string ToText(const Engine::Vector2& value);
std::string ToText(const Engine::Vector3& value);
std::string ToText(const Engine::Vector4& value);
std::string ToText(const Engine::Quaternion& value);
std::string ToText(const Engine::Color& value);
std::string ToText(const Engine::Color32& value);
std::string ToText(const SceneInfo& value);
std::string ObjectText(const Engine::Object* object);

template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char16_t>)
std::string ToText(T value) {
  return std::to_string(value);
}

template <class T>
std::string ToText(const Engine::Ref<T>& value) {
  return ObjectText(value ? Engine::Object::Resolve(value.Handle()) : nullptr);
}

// The name authored files and the type reference use for a value type: "int32", "float",
// "string", "reference to SceneObject".
template <class T>
std::string TypeName() {
  return Engine::FieldCodec<T>::Type().name;
}

}  // namespace Corvane
