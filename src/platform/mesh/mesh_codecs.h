/*
 * Converts mesh, texture and named-property fields to and from JSON. Read reports problems through
 * the context and fills `out` on success, while Write gives back the stored authored form of a
 * mesh or texture. The map codec hands its entries to the codec of their value type, so a
 * material's textures pass through the texture codec.
 */
#pragma once

#include "platform/assets/field_codec.h"
#include "platform/mesh/material.h"
#include "platform/mesh/mesh_filter.h"

namespace Engine {

// A mesh field is authored as a primitive's description (see primitive_description.h).
template <>
struct FieldCodec<SharedMesh> {
  static FieldType Type() { return {FieldKind::String, "mesh description (a primitive: box, cylinder, sphere, capsule, plane, card, lathe)"}; }
  static bool Read(SharedMesh& out, const Json& value, ReadContext& context);
  // A mesh set at run time has no source and is written as null, which Read turns into an empty
  // field.
  static Json Write(const SharedMesh& value) { return value.source ? *value.source : Json(); }
};

template <>
struct FieldCodec<TextureProperty> {
  static FieldType Type() { return {FieldKind::String, "texture (image path, solid or checker)"}; }
  static bool Read(TextureProperty& out, const Json& value, ReadContext& context);
  static Json Write(const TextureProperty& value) { return value.source; }
};

template <class T>
struct FieldCodec<NamedValues<T>> {
  static FieldType Type() { return {FieldKind::String, "object of " + FieldCodec<T>::Type().name + " by property name"}; }
  static bool Read(NamedValues<T>& out, const Json& value, ReadContext& context) {
    if (!value.is_object()) {
      context.Error("expected an object of property names and values, found " + DescribeJson(value));
      return false;
    }
    NamedValues<T> read;
    bool ok = true;
    for (const auto& [key, item] : value.items()) {
      ReadContext::Step step(context, key);
      T element{};
      if (FieldCodec<T>::Read(element, item, context)) {
        read.values.emplace(key, std::move(element));
      } else {
        // The loop goes on after a bad entry so that the others are checked too; `out` then stays
        // as it was.
        ok = false;
      }
    }
    if (ok) out = std::move(read);
    return ok;
  }
  static Json Write(const NamedValues<T>& named) {
    // Starts as an object so that an empty map is written as {} and not as null, which Read would
    // refuse.
    Json object = Json::object();
    for (const auto& [key, item] : named.values) object[key] = FieldCodec<T>::Write(item);
    return object;
  }
};

}  // namespace Engine
