#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"
#include "platform/assets/type_registry.h"
#include "platform/core/component.h"
#include "platform/core/copy.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/core/template.h"

namespace Engine {

namespace internal {

// The reference text of an object for writing: "@Name", "#id", "#id/Type" or "prefab:Name".
std::string ReferenceText(const Object* object);
// Resolves reference text; reports and returns null when it does not name an object of the
// wanted kind. `wanted` is the registered type the field asks for, or null for any.
Object* ResolveReference(const Json& value, ReadContext& context, FieldKind kind, const TypeInfo* wanted,
                         const std::function<bool(const Object&)>& fits, const std::string& wantedName);

}  // namespace internal

// How a reference field of type Ref<T> is authored: "@Name" for a data asset, "#id" for a scene
// object of the same file, "#id/Type" (or "#id" for the first that fits) for a component of one,
// "prefab:Name" for a template, or null for none.
template <class T>
struct ReferenceCodec {
  static constexpr FieldKind Kind() {
    if constexpr (std::is_same_v<T, SceneObject>) {
      return FieldKind::ObjectReference;
    } else if constexpr (std::is_same_v<T, Template>) {
      return FieldKind::TemplateReference;
    } else if constexpr (std::is_base_of_v<Component, T>) {
      return FieldKind::ComponentReference;
    } else {
      return FieldKind::AssetReference;
    }
  }
  static const TypeInfo* Wanted() { return TypeRegistry::Instance().Find(std::type_index(typeid(T))); }
  static std::string WantedName() {
    if constexpr (std::is_same_v<T, SceneObject>) {
      return "scene object";
    } else if constexpr (std::is_same_v<T, Template>) {
      return "template";
    } else {
      const TypeInfo* wanted = Wanted();
      return wanted ? wanted->name : "object";
    }
  }
  static FieldType Type() { return {Kind(), "reference to " + WantedName()}; }
  // Every object fits a reference to any object; comparing that cast with null is a warning.
  static bool Fits(const Object& object) {
    if constexpr (std::is_base_of_v<T, Object>) {
      return true;
    } else {
      return dynamic_cast<const T*>(&object) != nullptr;
    }
  }
  static bool Read(Ref<T>& out, const Json& value, ReadContext& context) {
    if (value.is_null()) {
      out.Reset();
      return true;
    }
    Object* found = internal::ResolveReference(
        value, context, Kind(), Wanted(), [](const Object& o) { return Fits(o); }, WantedName());
    if (!found) return false;
    out = Ref<T>(*found, dynamic_cast<T*>(found));
    return true;
  }
  static Json Write(const Ref<T>& value) {
    const T* target = value.Get();
    if (!target) return nullptr;
    return internal::ReferenceText(Object::Resolve(value.Handle()));
  }
  static void Remap(Ref<T>& value, const CopyMap& map) { value = map.Remap(value); }
};

}  // namespace Engine
