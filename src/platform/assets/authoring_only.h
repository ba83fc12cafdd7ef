#pragma once

#include <utility>

#include "platform/assets/field_codec.h"

namespace Engine {

// A field that exists only because authored files carry it and nothing at run time reads it: an
// author's note, a debug colour, an option of the authoring tool, a value the tool raises a
// channel with by hand. It reads and writes with its file exactly as the value it holds does (same
// type name, same form, same default), so such files stay valid and round-trip; the game's code
// has nothing to do with it. Authored() shows the value to tools and tests.
template <class T>
class AuthoringOnly {
public:
  AuthoringOnly() = default;
  AuthoringOnly(T value) : _value(std::move(value)) {}

  const T& Authored() const { return _value; }

  friend bool operator==(const AuthoringOnly&, const AuthoringOnly&) = default;
  friend bool operator==(const AuthoringOnly& kept, const T& value) { return kept._value == value; }

private:
  T _value{};
};

template <class T>
struct FieldCodec<AuthoringOnly<T>> {
  static FieldType Type() { return FieldCodec<T>::Type(); }
  static bool Read(AuthoringOnly<T>& out, const Json& value, ReadContext& context) {
    T read = out.Authored();
    if (!FieldCodec<T>::Read(read, value, context)) return false;
    out = AuthoringOnly<T>(std::move(read));
    return true;
  }
  static Json Write(const AuthoringOnly<T>& value) { return FieldCodec<T>::Write(value.Authored()); }
  // A reference in a template copy points into the copy, as the authored field would.
  static void Remap(AuthoringOnly<T>& value, const CopyMap& map)
    requires internal::HasRemap<FieldCodec<T>, T>
  {
    T remapped = value.Authored();
    FieldCodec<T>::Remap(remapped, map);
    value = AuthoringOnly<T>(std::move(remapped));
  }
};

}  // namespace Engine
