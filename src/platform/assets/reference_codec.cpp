/*
 * Translates between objects and the reference text that files hold. Writing picks the form from
 * the object's dynamic type. Reading goes the other way: the field's kind decides which form is
 * accepted, the context's resolver looks the name up, and for assets and components the caller's
 * `fits` then tests what was found. Each failure is reported at the context's current position
 * before null is returned, so a caller that gets null needs no message of its own.
 */
#include "platform/assets/reference_codec.h"

#include "platform/assets/asset_kind.h"

namespace Engine::internal {

// Null gives an empty text. The scene types and templates are tested first, and "@" is left for
// whatever has no more specific form. A component is written through its owner: type "Light" on
// the object with id "lamp" gives "#lamp/Light".
std::string ReferenceText(const Object* object) {
  if (!object) return {};
  if (const auto* sceneObject = dynamic_cast<const SceneObject*>(object)) return "#" + sceneObject->FileId();
  if (const auto* component = dynamic_cast<const Component*>(object)) {
    const TypeInfo* type = TypeRegistry::Instance().TypeOf(*component);
    return "#" + component->GetSceneObject().FileId() + "/" + (type ? type->name : std::string("?"));
  }
  if (dynamic_cast<const Template*>(object)) return "prefab:" + object->Name();
  // typeid of the dereferenced pointer is the most derived type, so the asset kind is looked up
  // for the concrete class and not for Object.
  if (const AssetKind* kind = FindAssetKindOf(std::type_index(typeid(*object)))) {
    return AssetKindKey(*kind, object->Name());
  }
  return "@" + object->Name();
}

namespace {

// The expected form for messages, already in quotes. `wanted` matters for asset fields alone: a
// type with an asset kind shows that kind's prefix instead of "@".
std::string ReferenceForm(FieldKind kind, const TypeInfo* wanted = nullptr) {
  if (kind == FieldKind::AssetReference && wanted) {
    if (const AssetKind* assetKind = FindAssetKindOf(wanted->type)) return "\"" + assetKind->prefix + ":Name\"";
  }
  switch (kind) {
    case FieldKind::ObjectReference: return "\"#id\"";
    case FieldKind::ComponentReference: return "\"#id/Type\"";
    case FieldKind::TemplateReference: return "\"prefab:Name\"";
    default: return "\"@Name\"";
  }
}

// The first component of an object that is of the registered type (or any, without one) and fits.
Component* FindComponent(SceneObject& object, const TypeInfo* type, const std::function<bool(const Object&)>& fits) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  // Both tests must pass: `fits` is the caller's C++ type check, while the registry check narrows
  // to the type named in the text or asked for by the field.
  auto matches = [&](Component& component) {
    if (!fits(component)) return false;
    if (!type) return true;
    const TypeInfo* own = registry.TypeOf(component);
    return own && registry.IsA(*own, *type);
  };
  // The transform is tried ahead of the list, so it wins when several components match, as for a
  // plain "#id" where any component will do.
  if (matches(object.GetTransform())) return &object.GetTransform();
  for (const auto& component : object.Components()) {
    if (matches(*component)) return component.get();
  }
  return nullptr;
}

}  // namespace

// `wanted` only shapes the message for an asset; for a component it is also the type searched for
// when the text names none. `fits` is not consulted for templates and scene objects, whose
// resolver calls already return the right class.
Object* ResolveReference(const Json& value, ReadContext& context, FieldKind kind, const TypeInfo* wanted,
                         const std::function<bool(const Object&)>& fits, const std::string& wantedName) {
  const ReferenceResolver* resolver = context.Resolver();
  // A JSON null is an error here too. A caller for which null means "no reference" has to handle
  // it first, as ReferenceCodec::Read does.
  if (!value.is_string()) {
    context.Error(std::string("expected a reference ") + ReferenceForm(kind, wanted) + " to " + wantedName +
                  " or null, found " + DescribeJson(value));
    return nullptr;
  }
  const std::string text = value.get<std::string>();
  auto wrongForm = [&] {
    context.Error(std::string("expected a reference ") + ReferenceForm(kind, wanted) + " to " + wantedName +
                  ", found \"" + text + "\"");
    return nullptr;
  };
  auto misfit = [&](const Object& found) -> Object* {
    const TypeInfo* type = TypeRegistry::Instance().TypeOf(found);
    context.Error(text + " is " + (type ? "a " + type->name : std::string("of an unregistered type")) +
                  ", not a " + wantedName);
    return nullptr;
  };

  switch (kind) {
    case FieldKind::AssetReference: {
      std::string_view kindName;
      if (const AssetKind* assetKind = SplitAssetKindKey(text, kindName)) {
        // The resolver receives the whole key, prefix included, whereas the "@" form below is
        // looked up without its sign. A context without a resolver behaves as if nothing were
        // found.
        Object* found = resolver ? resolver->FindAsset(text) : nullptr;
        if (!found) {
          context.Error("no " + assetKind->what + " named \"" + std::string(kindName) + "\" (a file " +
                        assetKind->folder + "/" + std::string(kindName) + assetKind->extension + " that loaded)");
          return nullptr;
        }
        return fits(*found) ? found : misfit(*found);
      }
      if (!text.starts_with('@')) return wrongForm();
      Object* found = resolver ? resolver->FindAsset(std::string_view(text).substr(1)) : nullptr;
      if (!found) {
        context.Error("no data asset named \"" + text.substr(1) + "\"");
        return nullptr;
      }
      return fits(*found) ? found : misfit(*found);
    }
    case FieldKind::TemplateReference: {
      if (!text.starts_with("prefab:")) return wrongForm();
      // 7 is the length of "prefab:", so "prefab:Lamp" is looked up as "Lamp".
      Template* found = resolver ? resolver->FindTemplate(std::string_view(text).substr(7)) : nullptr;
      if (!found) {
        context.Error(NoTemplateMessage(std::string_view(text).substr(7)));
        return nullptr;
      }
      return found;
    }
    case FieldKind::ObjectReference:
    case FieldKind::ComponentReference: {
      if (!text.starts_with('#') || text.size() < 2) return wrongForm();
      const std::size_t slash = text.find('/');
      // The id lies between "#" and the slash, or runs to the end without one: in "#lamp/Light"
      // the slash is at 5, so 4 characters from position 1 give "lamp".
      const std::string id = text.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
      SceneObject* object = resolver ? resolver->FindObject(id) : nullptr;
      if (!object) {
        context.Error("no object with id \"" + id + "\" in this file");
        return nullptr;
      }
      if (kind == FieldKind::ObjectReference) {
        if (slash != std::string::npos) return wrongForm();
        return object;
      }
      // A type named in the text replaces the field's own for the search, but `fits` still guards
      // the field. "#lamp/Light" in a field for a Collider finds nothing, and the message becomes:
      // object "lamp" has no Light component that is a Collider.
      const TypeInfo* type = wanted;
      if (slash != std::string::npos) {
        const std::string typeName = text.substr(slash + 1);
        type = TypeRegistry::Instance().Find(typeName);
        if (!type) {
          context.Error("unknown type \"" + typeName + "\"");
          return nullptr;
        }
      }
      if (Component* component = FindComponent(*object, type, fits)) return component;
      context.Error("object \"" + id + "\" has no " + (type ? type->name : wantedName) + " component" +
                    (type && wanted && type != wanted ? " that is a " + wantedName : ""));
      return nullptr;
    }
    default: return wrongForm();
  }
}

}  // namespace Engine::internal
