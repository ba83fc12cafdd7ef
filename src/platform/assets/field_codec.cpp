/*
 * Holds the bodies of the field codecs for rotations, 16-bit characters and the two colour types,
 * plus the float array helpers they share with the vector codecs. Each reader picks a form from
 * the JSON's kind or array length, builds the value in locals and assigns it to the output as its
 * last step, so a failed read leaves the field's default in place. Writers use one fixed form
 * where several can be read, so a value may come back in another form than it was authored in.
 */
#include "platform/assets/field_codec.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "platform/assets/hex_colour.h"
#include "platform/core/utf8.h"

namespace Engine::internal {

// The count must be at most 4, the size of the local buffer. Callers pass a description of the
// whole form for a wrong shape, while a bad element gets the float codec's own message.
bool ReadFloats(const Json& value, ReadContext& context, float* out, std::size_t count, const char* what) {
  if (!value.is_array() || value.size() != count) {
    context.Error(std::string("expected ") + what + ", found " + DescribeJson(value));
    return false;
  }
  float read[4] = {};
  for (std::size_t i = 0; i < count; ++i) {
    ReadContext::Step step(context, i);
    if (!FieldCodec<float>::Read(read[i], value[i], context)) return false;
  }
  // Copied only once every element has fit: [1, 2, "x"] leaves all of the caller's floats as they
  // were.
  std::copy(read, read + count, out);
  return true;
}

Json WriteFloats(const float* values, std::size_t count) {
  Json array = Json::array();
  for (std::size_t i = 0; i < count; ++i) array.push_back(values[i]);
  return array;
}

}  // namespace Engine::internal

namespace Engine {

bool FieldCodec<Quaternion>::Read(Quaternion& out, const Json& value, ReadContext& context) {
  float components[4] = {};
  // The length alone chooses the form. Anything but three elements goes on to the four-number
  // read, whose error names both forms.
  if (value.is_array() && value.size() == 3) {
    if (!internal::ReadFloats(value, context, components, 3, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) {
      return false;
    }
    out = FromEuler({components[0], components[1], components[2]});
    return true;
  }
  if (!internal::ReadFloats(value, context, components, 4, "Euler angles [x, y, z] or a quaternion [x, y, z, w]")) {
    return false;
  }
  // In doubles: the squares of large float components overflow a float, and the quaternion would
  // normalise to zero.
  const glm::dquat q(components[3], components[0], components[1], components[2]);
  const double length = glm::length(q);
  // Must come before the division below. Other lengths are scaled to 1, so [0, 0, 0, 2] becomes
  // [0, 0, 0, 1].
  if (length < 1e-6) {
    context.Error("a quaternion of length 0 is no rotation");
    return false;
  }
  out = Quaternion(q / length);
  return true;
}

Json FieldCodec<Quaternion>::Write(const Quaternion& value) {
  const Vector3 euler = ToEuler(value);
  return internal::WriteFloats(&euler[0], 3);
}

bool FieldCodec<char16_t>::Read(char16_t& out, const Json& value, ReadContext& context) {
  if (value.is_string()) {
    const std::optional<char32_t> codePoint = SingleCodePoint(value.get<std::string>());
    // A character above U+FFFF, such as U+1F600, takes two UTF-16 units and is refused.
    if (codePoint && *codePoint <= 0xFFFF) {
      out = static_cast<char16_t>(*codePoint);
      return true;
    }
  } else if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    // Negative numbers never get here, so the unsigned conversion keeps the value.
    const auto number = value.get<std::uint64_t>();
    if (number <= 0xFFFF) {
      out = static_cast<char16_t>(number);
      return true;
    }
  }
  context.Error("expected one character of at most 16 bits (a string such as \"A\") or a number from 0 to 65535, found " +
                DescribeJson(value));
  return false;
}

Json FieldCodec<char16_t>::Write(char16_t value) {
  // 0xD800 is written as 55296, which Read takes back through its number branch.
  if (value >= 0xD800 && value <= 0xDFFF) return static_cast<unsigned>(value);
  return Utf8FromCodePoint(value);
}

bool FieldCodec<Color32>::Read(Color32& out, const Json& value, ReadContext& context) {
  const char* expected = "an 8-bit colour [r, g, b], [r, g, b, a] with whole numbers 0..255 or \"#RRGGBB\" / \"#RRGGBBAA\"";
  if (value.is_string()) {
    const std::optional<Color32> hex = ParseHexColour(value.get<std::string>());
    if (!hex) {
      context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
      return false;
    }
    out = *hex;
    return true;
  }
  if (!value.is_array() || (value.size() != 3 && value.size() != 4)) {
    context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
    return false;
  }
  // Alpha starts opaque, so [255, 128, 0] reads as [255, 128, 0, 255].
  std::uint8_t parts[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < value.size(); ++i) {
    ReadContext::Step step(context, i);
    // The integer codec does the range check: 256 and 1.5 fail, 128.0 passes.
    if (!FieldCodec<std::uint8_t>::Read(parts[i], value[i], context)) return false;
  }
  out = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

Json FieldCodec<Color32>::Write(const Color32& value) { return Json::array({value.r, value.g, value.b, value.a}); }

bool FieldCodec<Color>::Read(Color& out, const Json& value, ReadContext& context) {
  const char* expected = "a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\" / \"#RRGGBBAA\"";
  if (value.is_string()) {
    const std::optional<Color32> hex = ParseHexColour(value.get<std::string>());
    if (!hex) {
      context.Error(std::string("expected ") + expected + ", found " + DescribeJson(value));
      return false;
    }
    out = ToColor(*hex);
    return true;
  }
  float components[4] = {0, 0, 0, 1};
  // With three elements only the first three components are overwritten and alpha stays 1. Every
  // other shape asks for four, so ReadFloats reports non-arrays and wrong lengths alike.
  const std::size_t count = value.is_array() && value.size() == 3 ? 3 : 4;
  if (!internal::ReadFloats(value, context, components, count, expected)) return false;
  out = {components[0], components[1], components[2], components[3]};
  return true;
}

Json FieldCodec<Color>::Write(const Color& value) {
  const float components[4] = {value.r, value.g, value.b, value.a};
  return internal::WriteFloats(components, 4);
}

}  // namespace Engine
