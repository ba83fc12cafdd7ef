// The engine's own types that authored files and scripts address, and the copying of registered
// components through their fields.
#include <typeindex>

#include "platform/assets/type_builder.h"
#include "platform/core/copy.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"

namespace Engine {
namespace {

// Copies the authored fields of a registered component, as copying a template does.
std::unique_ptr<Component> CopyRegistered(const Component& original) {
  // The lookup goes by the component's dynamic type, not by Component. Null comes back when that
  // type is unregistered or has no create function. State that is not a registered field keeps the
  // value the new object was created with.
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* type = registry.Find(std::type_index(typeid(original)));
  if (!type || !type->create) return nullptr;
  std::unique_ptr<Object> created = type->create();
  auto* copy = static_cast<Component*>(created.release());
  registry.ForEachField(*type, [copy, &original](const FieldInfo& field) {
    field.copy(static_cast<Object*>(copy), static_cast<const Object*>(&original));
  });
  // The enabled state is carried over separately from the registered fields, here and in
  // AssignRegistered.
  copy->SetEnabled(original.Enabled());
  return std::unique_ptr<Component>(copy);
}

// The same into an earlier copy of the same type, in place.
bool AssignRegistered(Component& copy, const Component& original) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* type = registry.Find(std::type_index(typeid(original)));
  // The field accessors belong to the original's type, so applying them to an object of another
  // type would touch the wrong memory. Every refusal comes before the first write, which leaves
  // the copy unchanged when the result is false.
  if (!type || !type->create || typeid(copy) != typeid(original)) return false;
  registry.ForEachField(*type, [&copy, &original](const FieldInfo& field) {
    field.copy(static_cast<Object*>(&copy), static_cast<const Object*>(&original));
  });
  copy.SetEnabled(original.Enabled());
  return true;
}

// Works on the copy alone, replacing references according to the map. Only the field list is
// needed, so unlike the two functions above it does not ask for a create function.
void RemapRegistered(Component& copy, const CopyMap& map) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* type = registry.Find(std::type_index(typeid(copy)));
  if (!type) return;
  registry.ForEachField(*type, [&copy, &map](const FieldInfo& field) {
    // Field types that hold no references may leave remap empty, so it is tested before the call.
    if (field.remap) field.remap(static_cast<Object*>(&copy), map);
  });
}

const TypeRegistration registration([] {
  // The order is copy, remap, assign. Core code gets plain function pointers and so needs no
  // knowledge of the registry.
  SetComponentCopier(&CopyRegistered, &RemapRegistered, &AssignRegistered);
  RegisterEngineType<Component>("Component")
      .Summary("Base of every component.")
      .Operation("SetEnabled", &Component::SetEnabled);
  // The base is given as text, so it must match the name registered for Component above.
  RegisterEngineType<Transform>("Transform")
      .Base("Component")
      .Summary("Position, rotation and scale of a scene object; set through the object's position, rotation and scale.")
      .Operation("SetLocalPosition", &Transform::SetLocalPosition)
      .Operation("SetPosition", &Transform::SetPosition)
      .Operation("SetLocalEulerAngles", &Transform::SetLocalEulerAngles)
      .Operation("SetLocalScale", &Transform::SetLocalScale);
  RegisterEngineType<SceneObject>("SceneObject")
      .Summary("An object in a scene; \"#id\" in a file, the target of calls such as SetActive.")
      .Operation("SetActive", &SceneObject::SetActive);
  // What the responses to a scene load receive.
  RegisterEngineType<Scene>("Scene").Summary("A loaded scene: a set of root objects loaded together.");
  // The enum codec accepts only listed values: "Additive" and 1 both read as 1, while 2 is
  // refused. The numbers must therefore stay equal to the enumerators.
  RegisterEnum<LoadSceneMode>("LoadSceneMode", {{"Single", 0}, {"Additive", 1}});
});

}  // namespace
}  // namespace Engine
