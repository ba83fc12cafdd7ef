#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/assets/field_codec.h"

namespace Corvane {

// A free-text note for authors, kept with a channel, variable, collection or listener (in an
// AuthoringOnly field: nothing at run time reads it).
class DeveloperDescription {
public:
  DeveloperDescription() = default;
  DeveloperDescription(std::string value) : _value(std::move(value)) {}

  const std::string& Value() const { return _value; }
  operator const std::string&() const { return _value; }
  const std::string& ToString() const { return _value; }

  friend bool operator==(const DeveloperDescription&, const DeveloperDescription&) = default;
  friend bool operator==(const DeveloperDescription& description, std::string_view text) {
    return description._value == text;
  }

private:
  std::string _value;
};

}  // namespace Corvane

template <>
struct std::hash<Corvane::DeveloperDescription> {
  std::size_t operator()(const Corvane::DeveloperDescription& description) const {
    return std::hash<std::string>()(description.Value());
  }
};

namespace Engine {

// Authored as plain text: "DeveloperDescription": "Raised when the player wins".
template <>
struct FieldCodec<Corvane::DeveloperDescription> {
  static FieldType Type() { return {FieldKind::String, "text"}; }
  static bool Read(Corvane::DeveloperDescription& out, const Json& value, ReadContext& context) {
    std::string text;
    if (!FieldCodec<std::string>::Read(text, value, context)) return false;
    out = Corvane::DeveloperDescription(std::move(text));
    return true;
  }
  static Json Write(const Corvane::DeveloperDescription& value) { return value.Value(); }
};

}  // namespace Engine
