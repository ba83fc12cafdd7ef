#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"
#include "platform/assets/reference_codec.h"
#include "platform/assets/response_binding.h"
#include "platform/assets/type_registry.h"
#include "platform/core/copy.h"
#include "platform/core/join.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/response_list.h"

namespace Engine {

class DataAsset;

// How one C++ field type is read from and written to authored JSON. Specialised per kind below;
// the primary template handles registered records (plain structs with their own fields). The
// reference syntax lives in reference_codec.h, response lists and the choice among an operation's
// forms in response_binding.h.
//   Type()            the kind and readable name
//   Read(out, json)   false after reporting what did not fit; `out` is left as it was
//   Write(value)      the authored form
//   Remap(value, map) point references into a copied tree at the copy (only where references live)
template <class T, class Enable = void>
struct FieldCodec;

namespace internal {

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

// Whether a codec has references to remap in a copied tree.
template <class Codec, class T>
constexpr bool HasRemap = requires(T& value, const CopyMap& map) { Codec::Remap(value, map); };

template <class T>
const char* IntegerName() {
  constexpr bool isSigned = std::is_signed_v<T>;
  switch (sizeof(T)) {
    case 1: return isSigned ? "int8" : "uint8";
    case 2: return isSigned ? "int16" : "uint16";
    case 4: return isSigned ? "int32" : "uint32";
    default: return isSigned ? "int64" : "uint64";
  }
}

bool ReadFloats(const Json& value, ReadContext& context, float* out, std::size_t count, const char* what);
Json WriteFloats(const float* values, std::size_t count);

}  // namespace internal

template <>
struct FieldCodec<bool> {
  static FieldType Type() { return {FieldKind::Bool, "bool"}; }
  static bool Read(bool& out, const Json& value, ReadContext& context) {
    if (!value.is_boolean()) {
      context.Error("expected true or false, found " + DescribeJson(value));
      return false;
    }
    out = value.get<bool>();
    return true;
  }
  static Json Write(bool value) { return value; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char16_t>>> {
  static FieldType Type() { return {FieldKind::Integer, internal::IntegerName<T>()}; }
  static bool Read(T& out, const Json& value, ReadContext& context) {
    const std::string range = std::to_string(std::numeric_limits<T>::min()) + " to " +
                              std::to_string(std::numeric_limits<T>::max());
    if (value.is_number_integer() || value.is_number_unsigned()) {
      if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
          out = static_cast<T>(number);
          return true;
        }
      } else {
        const auto number = value.get<std::int64_t>();
        if (std::is_signed_v<T> ? (number >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
                                   number <= static_cast<std::int64_t>(std::numeric_limits<T>::max()))
                                : (number >= 0 && static_cast<std::uint64_t>(number) <=
                                                      static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
          out = static_cast<T>(number);
          return true;
        }
      }
      context.Error(std::string("expected a whole number from ") + range + ", found " + DescribeJson(value));
      return false;
    }
    if (value.is_number_float()) {
      const double number = value.get<double>();
      // The upper bound is 2^digits, exclusive: a 64-bit maximum rounds up to it as a double, and
      // converting 2^63 to an int64 is undefined.
      const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
      if (std::floor(number) == number && number >= static_cast<double>(std::numeric_limits<T>::min()) &&
          number < end) {
        out = static_cast<T>(number);
        return true;
      }
    }
    context.Error(std::string("expected a whole number from ") + range + ", found " + DescribeJson(value));
    return false;
  }
  static Json Write(T value) { return value; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static FieldType Type() {
    return std::is_same_v<T, float> ? FieldType{FieldKind::Float, "float"} : FieldType{FieldKind::Double, "double"};
  }
  static bool Read(T& out, const Json& value, ReadContext& context) {
    if (!value.is_number()) {
      context.Error("expected a number, found " + DescribeJson(value));
      return false;
    }
    const double number = value.get<double>();
    if (std::is_same_v<T, float> && std::isfinite(number) &&
        std::abs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
      context.Error("expected a number that fits a float, found " + DescribeJson(value));
      return false;
    }
    out = static_cast<T>(number);
    return true;
  }
  static Json Write(T value) { return value; }
};

// A UTF-16 code unit, authored as a one-character string ("A", "\u00e9") or as its number.
// Written as the character, or as the number for a lone surrogate, which no string can hold.
template <>
struct FieldCodec<char16_t> {
  static FieldType Type() { return {FieldKind::Integer, "char16"}; }
  static bool Read(char16_t& out, const Json& value, ReadContext& context);
  static Json Write(char16_t value);
};

template <>
struct FieldCodec<std::string> {
  static FieldType Type() { return {FieldKind::String, "string"}; }
  static bool Read(std::string& out, const Json& value, ReadContext& context) {
    if (!value.is_string()) {
      context.Error("expected a string, found " + DescribeJson(value));
      return false;
    }
    out = value.get<std::string>();
    return true;
  }
  static Json Write(const std::string& value) { return value; }
};

template <class V>
struct VectorCodec {
  static constexpr std::size_t Size = sizeof(V) / sizeof(float);
  static bool Read(V& out, const Json& value, ReadContext& context, const char* name) {
    V read{};
    if (!internal::ReadFloats(value, context, &read[0], Size, name)) return false;
    out = read;
    return true;
  }
  static Json Write(const V& value) { return internal::WriteFloats(&value[0], Size); }
};

template <>
struct FieldCodec<Vector2> : VectorCodec<Vector2> {
  static FieldType Type() { return {FieldKind::Vec2, "Vector2"}; }
  static bool Read(Vector2& out, const Json& value, ReadContext& context) {
    return VectorCodec::Read(out, value, context, "an array of 2 numbers [x, y]");
  }
};
template <>
struct FieldCodec<Vector3> : VectorCodec<Vector3> {
  static FieldType Type() { return {FieldKind::Vec3, "Vector3"}; }
  static bool Read(Vector3& out, const Json& value, ReadContext& context) {
    return VectorCodec::Read(out, value, context, "an array of 3 numbers [x, y, z]");
  }
};
template <>
struct FieldCodec<Vector4> : VectorCodec<Vector4> {
  static FieldType Type() { return {FieldKind::Vec4, "Vector4"}; }
  static bool Read(Vector4& out, const Json& value, ReadContext& context) {
    return VectorCodec::Read(out, value, context, "an array of 4 numbers [x, y, z, w]");
  }
};

// Rotations are authored as Euler angles in degrees [x, y, z] (applied z, then x, then y) or as
// a quaternion [x, y, z, w]; they are written as Euler angles.
template <>
struct FieldCodec<Quaternion> {
  static FieldType Type() { return {FieldKind::Rotation, "rotation"}; }
  static bool Read(Quaternion& out, const Json& value, ReadContext& context);
  static Json Write(const Quaternion& value);
};

// Colours are [r, g, b] or [r, g, b, a] with components in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static FieldType Type() { return {FieldKind::Color, "Color"}; }
  static bool Read(Color& out, const Json& value, ReadContext& context);
  static Json Write(const Color& value);
};

// 8-bit colours are [r, g, b] or [r, g, b, a] with whole numbers in 0..255, or "#RRGGBB" /
// "#RRGGBBAA".
template <>
struct FieldCodec<Color32> {
  static FieldType Type() { return {FieldKind::Color, "Color32"}; }
  static bool Read(Color32& out, const Json& value, ReadContext& context);
  static Json Write(const Color32& value);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const EnumInfo* Info() { return TypeRegistry::Instance().FindEnum(std::type_index(typeid(E))); }
  static FieldType Type() {
    const EnumInfo* info = Info();
    return {FieldKind::Enum, info ? info->name : "unregistered enum"};
  }
  static bool Read(E& out, const Json& value, ReadContext& context) {
    const EnumInfo* info = Info();
    if (!info) {
      context.Error("enum type is not registered");
      return false;
    }
    if (value.is_string()) {
      if (const std::int64_t* number = info->ValueOf(value.get<std::string>())) {
        out = static_cast<E>(*number);
        return true;
      }
    } else if (value.is_number_integer()) {
      // Numbers must fit the enum's own type: 255 is not an int8 enum's -1.
      using Underlying = std::underlying_type_t<E>;
      const bool isUnsigned = value.is_number_unsigned();
      const bool fits =
          isUnsigned ? std::cmp_less_equal(value.get<std::uint64_t>(), std::numeric_limits<Underlying>::max())
                     : std::in_range<Underlying>(value.get<std::int64_t>());
      if (fits) {
        const auto underlying = isUnsigned ? static_cast<Underlying>(value.get<std::uint64_t>())
                                           : static_cast<Underlying>(value.get<std::int64_t>());
        // Registrations keep values as int64, the top half of uint64 wrapped below zero.
        if (info->NameOf(static_cast<std::int64_t>(underlying))) {
          out = static_cast<E>(underlying);
          return true;
        }
      }
    }
    const std::string names = JoinWithCommas(info->values, [](const auto& entry) -> const std::string& {
      const auto& [name, number] = entry;
      return name;
    });
    context.Error("expected a value of " + info->name + " (" + names + ") by name or number, found " +
                  DescribeJson(value));
    return false;
  }
  static Json Write(E value) {
    const EnumInfo* info = Info();
    const auto number = static_cast<std::int64_t>(value);
    const std::string* name = info ? info->NameOf(number) : nullptr;
    return name ? Json(*name) : Json(number);
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  using Element = FieldCodec<T>;
  static FieldType Type() { return {FieldKind::Array, "array of " + Element::Type().name}; }
  static bool Read(std::vector<T>& out, const Json& value, ReadContext& context) {
    if (!value.is_array()) {
      context.Error("expected an array of " + Element::Type().name + ", found " + DescribeJson(value));
      return false;
    }
    std::vector<T> items(value.size());
    bool ok = true;
    for (std::size_t i = 0; i < value.size(); ++i) {
      ReadContext::Step step(context, i);
      // Through a local, since std::vector<bool> hands out proxies rather than references.
      T item{};
      ok = Element::Read(item, value[i], context) && ok;
      items[i] = std::move(item);
    }
    if (ok) out = std::move(items);
    return ok;
  }
  static Json Write(const std::vector<T>& items) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(Element::Write(item));
    return array;
  }
  static void Remap(std::vector<T>& items, const CopyMap& map)
    requires internal::HasRemap<Element, T>
  {
    for (T& item : items) Element::Remap(item, map);
  }
};

template <class T>
struct FieldCodec<Ref<T>> : ReferenceCodec<T> {};

template <class... A>
struct FieldCodec<ResponseList<A...>> : ResponseListCodec<A...> {
  static FieldType Type() {
    if constexpr (sizeof...(A) == 0) {
      return {FieldKind::ResponseList, "response list"};
    } else {
      const std::string names = JoinWithCommas(std::vector<std::string>{FieldCodec<std::decay_t<A>>::Type().name...});
      return {FieldKind::ResponseList, "response list (" + names + ")"};
    }
  }
};

// Registered records: plain structs whose fields are registered like a component's.
template <class T, class Enable>
struct FieldCodec {
  static_assert(std::is_class_v<T>, "no authored form for this field type");
  static constexpr bool IsRecord = true;
  static const TypeInfo* Info() { return TypeRegistry::Instance().Find(std::type_index(typeid(T))); }
  static FieldType Type() {
    const TypeInfo* info = Info();
    return {FieldKind::Record, info ? info->name : "unregistered record"};
  }
  static bool Read(T& out, const Json& value, ReadContext& context) {
    const TypeInfo* info = Info();
    if (!info) {
      context.Error("record type is not registered");
      return false;
    }
    if (!value.is_object()) {
      context.Error("expected an object with the fields of " + info->name + ", found " + DescribeJson(value));
      return false;
    }
    T read = out;
    bool ok = true;
    for (const auto& [key, item] : value.items()) {
      ReadContext::Step step(context, key);
      const FieldInfo* field = TypeRegistry::Instance().FindField(*info, key);
      if (!field) {
        context.Error("unknown field of " + info->name);
        ok = false;
        continue;
      }
      const std::size_t before = context.ErrorCount();
      field->read(&read, item, context);
      ok = ok && context.ErrorCount() == before;
    }
    if (ok) out = std::move(read);
    return ok;
  }
  static Json Write(const T& value) {
    Json object = Json::object();
    if (const TypeInfo* info = Info()) {
      for (const FieldInfo* field : TypeRegistry::Instance().Fields(*info)) object[field->name] = field->write(&value);
    }
    return object;
  }
  static void Remap(T& value, const CopyMap& map) {
    if (const TypeInfo* info = Info()) {
      for (const FieldInfo* field : TypeRegistry::Instance().Fields(*info)) {
        if (field->remap) field->remap(&value, map);
      }
    }
  }
};

namespace internal {

// Whether a field of this type holds registered records, directly or in (nested) arrays.
template <class T>
constexpr bool HoldsRecords = requires { FieldCodec<T>::IsRecord; };
template <class T>
constexpr bool HoldsRecords<std::vector<T>> = HoldsRecords<T>;

template <class T>
void VisitRecords(const T& value, const std::string& pointer, const RecordVisitor& visit) {
  if constexpr (IsVector<T>::value) {
    for (std::size_t i = 0; i < value.size(); ++i) VisitRecords(value[i], pointer + "/" + std::to_string(i), visit);
  } else if (const TypeInfo* info = FieldCodec<T>::Info()) {
    visit(*info, &value, pointer);
  }
}

}  // namespace internal

}  // namespace Engine
