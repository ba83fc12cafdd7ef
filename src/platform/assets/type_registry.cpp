/*
 * Holds the registered types and enums and answers lookups by name or by C++ type. A base is
 * stored as a name and resolved at each step of a walk, so types may register in any order; an
 * unregistered name simply ends the chain. Field and operation queries walk that chain and return
 * pointers into the registry's own storage, valid until more members are added to the type
 * concerned. They first call RefreshNames, which rewrites readable type names if a registration
 * has happened since.
 */
#include "platform/assets/type_registry.h"

#include <stdexcept>
#include <typeinfo>

#include "platform/core/object.h"

namespace Engine {

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Bool: return "bool";
    case FieldKind::Integer: return "integer";
    case FieldKind::Float: return "float";
    case FieldKind::Double: return "double";
    case FieldKind::String: return "string";
    case FieldKind::Vec2: return "Vector2";
    case FieldKind::Vec3: return "Vector3";
    case FieldKind::Vec4: return "Vector4";
    case FieldKind::Rotation: return "Quaternion";
    case FieldKind::Color: return "Color";
    case FieldKind::Enum: return "enum";
    case FieldKind::Array: return "array";
    case FieldKind::Record: return "record";
    case FieldKind::AssetReference: return "asset reference";
    case FieldKind::ObjectReference: return "object reference";
    case FieldKind::ComponentReference: return "component reference";
    case FieldKind::TemplateReference: return "template reference";
    case FieldKind::ResponseList: return "response list";
  }
  // Reached only by a value outside the listed kinds.
  return "value";
}

// Returns the first match in registration order: if A and B both stand for 1 and A is listed
// first, 1 gives A. The pointer leads into values; null means no name has that number.
const std::string* EnumInfo::NameOf(std::int64_t value) const {
  for (const auto& [valueName, number] : values) {
    if (number == value) return &valueName;
  }
  return nullptr;
}

const std::int64_t* EnumInfo::ValueOf(std::string_view valueName) const {
  for (const auto& [entryName, number] : values) {
    if (entryName == valueName) return &number;
  }
  return nullptr;
}

TypeRegistry& TypeRegistry::Instance() {
  // Built on the first call, so a static initialiser in any source file can register types without
  // depending on the order in which files are initialised.
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::RefreshNames() const {
  if (_namesCurrent) return;
  // Set before the loop, so a describe function that calls back into a query returns here at once
  // instead of starting another pass.
  _namesCurrent = true;
  for (const auto& [name, type] : _types) {
    // Names are replaced in place, which leaves field and operation pointers already handed out
    // valid. The const method can do this because constness does not pass through the unique_ptr.
    for (FieldInfo& field : type->fields) {
      if (field.describe) field.type = field.describe();
    }
    for (OperationInfo& operation : type->operations) {
      if (operation.describeParameters) operation.parameterTypes = operation.describeParameters();
    }
  }
}

TypeInfo& TypeRegistry::Add(TypeInfo info) {
  // Checked before anything is changed, so a refused type leaves the registry as it was. Thrown
  // out of a static initialiser, the exception ends the program.
  if (_types.contains(info.name)) throw std::logic_error("type '" + info.name + "' is registered twice");
  _namesCurrent = false;
  // Moved to the heap before its address is taken: the lookup maps and the caller's TypeBuilder
  // keep pointing at it however the maps grow.
  auto owned = std::make_unique<TypeInfo>(std::move(info));
  TypeInfo& added = *owned;
  _byType[added.type] = &added;
  // The key is a view of the name inside the entry, so that name must not change after this.
  _byName[added.name] = &added;
  _types.emplace(added.name, std::move(owned));
  return added;
}

void TypeRegistry::AddEnum(EnumInfo info) {
  if (_enums.contains(info.name)) throw std::logic_error("enum '" + info.name + "' is registered twice");
  auto owned = std::make_unique<EnumInfo>(std::move(info));
  // The raw pointer must be taken here, as the next line moves ownership into the map.
  _enumsByType[owned->type] = owned.get();
  _enums.emplace(owned->name, std::move(owned));
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = _byName.find(name);
  return it == _byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = _byType.find(type);
  return it == _byType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::type_index type) const {
  auto it = _enumsByType.find(type);
  return it == _enumsByType.end() ? nullptr : it->second;
}

const EnumInfo* TypeRegistry::FindEnum(std::string_view name) const {
  // The map's std::less<> comparator accepts a string_view directly, so no temporary std::string
  // is made.
  auto it = _enums.find(name);
  return it == _enums.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::TypeOf(const Object& object) const {
  // typeid on a reference to a polymorphic object gives its actual class, not Object.
  if (const TypeInfo* exact = Find(std::type_index(typeid(object)))) return exact;
  // An unregistered subclass: the most derived registered type it is an instance of.
  const TypeInfo* best = nullptr;
  for (const auto& [name, type] : _types) {
    if (!type->isInstance || !type->isInstance(object)) continue;
    // Say B is based on A and the object's class derives from B. If A comes first, B replaces it
    // because B is an A; if B comes first, A does not replace it. The test follows registered base
    // names, not C++ inheritance. With no match the result is null.
    if (!best || IsA(*type, *best)) best = type.get();
  }
  return best;
}

const TypeInfo* TypeRegistry::Base(const TypeInfo& type) const {
  return type.baseName.empty() ? nullptr : Find(type.baseName);
}

// A type counts as its own base. Like the other walks, this ends only at an empty or unregistered
// base name, so base names must not form a ring.
bool TypeRegistry::IsA(const TypeInfo& type, const TypeInfo& base) const {
  for (const TypeInfo* t = &type; t; t = Base(*t)) {
    if (t == &base) return true;
  }
  return false;
}

std::vector<const FieldInfo*> TypeRegistry::Fields(const TypeInfo& type) const {
  RefreshNames();
  std::vector<const FieldInfo*> fields;
  // Recursion puts the topmost base first. Fields of the same name in base and derived type are
  // both listed, with no hiding as for operations.
  if (const TypeInfo* base = Base(type)) fields = Fields(*base);
  for (const FieldInfo& field : type.fields) fields.push_back(&field);
  return fields;
}

const FieldInfo* TypeRegistry::FindField(const TypeInfo& type, std::string_view name) const {
  RefreshNames();
  // Walks from the type up to its bases, so a type's own field wins over a base field of the same
  // name.
  for (const TypeInfo* t = &type; t; t = Base(*t)) {
    for (const FieldInfo& field : t->fields) {
      if (field.name == name) return &field;
    }
  }
  return nullptr;
}

// With overloads this gives just the one registered first in the nearest type; FindOperations
// gives the full set.
const OperationInfo* TypeRegistry::FindOperation(const TypeInfo& type, std::string_view name) const {
  RefreshNames();
  for (const TypeInfo* t = &type; t; t = Base(*t)) {
    for (const OperationInfo& operation : t->operations) {
      if (operation.name == name) return &operation;
    }
  }
  return nullptr;
}

namespace {

// Compares parameter ids in order, not their readable names, which can change. An own Play(int)
// hides a base Play(int) but not Play(float). Callers must add own operations before base ones, as
// whichever is found first wins.
bool Hidden(const std::vector<const OperationInfo*>& found, const OperationInfo& operation) {
  for (const OperationInfo* earlier : found) {
    if (earlier->name == operation.name && earlier->parameterIds == operation.parameterIds) return true;
  }
  return false;
}

}  // namespace

std::vector<const OperationInfo*> TypeRegistry::FindOperations(const TypeInfo& type, std::string_view name) const {
  RefreshNames();
  std::vector<const OperationInfo*> overloads;
  for (const TypeInfo* t = &type; t; t = Base(*t)) {
    for (const OperationInfo& operation : t->operations) {
      if (operation.name == name && !Hidden(overloads, operation)) overloads.push_back(&operation);
    }
  }
  return overloads;
}

std::vector<const OperationInfo*> TypeRegistry::Operations(const TypeInfo& type) const {
  RefreshNames();
  std::vector<const OperationInfo*> operations;
  for (const TypeInfo* t = &type; t; t = Base(*t)) {
    for (const OperationInfo& operation : t->operations) {
      if (!Hidden(operations, operation)) operations.push_back(&operation);
    }
  }
  return operations;
}

std::vector<const TypeInfo*> TypeRegistry::Types() const {
  RefreshNames();
  std::vector<const TypeInfo*> types;
  for (const auto& [name, type] : _types) types.push_back(type.get());
  return types;
}

// Needs no RefreshNames, since that only rewrites names held by types.
std::vector<const EnumInfo*> TypeRegistry::Enums() const {
  std::vector<const EnumInfo*> enums;
  for (const auto& [name, info] : _enums) enums.push_back(info.get());
  return enums;
}

}  // namespace Engine
