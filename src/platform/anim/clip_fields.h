#pragma once

#include <string>

#include "platform/anim/animation_clip.h"
#include "platform/assets/type_builder.h"

namespace Engine {

// The arguments of an animation event: a JSON array, read against the operation it calls when the
// event is bound to an object.
template <>
struct FieldCodec<EventArguments> {
  static FieldType Type() { return {FieldKind::Array, "arguments"}; }
  static bool Read(EventArguments& out, const Json& value, ReadContext& context) {
    if (!value.is_array()) {
      context.Error("expected an array of arguments, found " + DescribeJson(value));
      return false;
    }
    out.values = value;
    return true;
  }
  static Json Write(const EventArguments& value) { return value.values; }
};

// The fields of a clip's content, for the clip file and the clip inside a controller alike.
template <class T>
TypeBuilder<T>& AddClipFields(TypeBuilder<T>& builder) {
  return builder.Field("duration", &T::duration)
      .Field("loop", &T::loop)
      .Field("tracks", &T::tracks)
      .Field("events", &T::events);
}

}  // namespace Engine
