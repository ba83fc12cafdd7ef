#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/assets/json.h"
#include "platform/assets/read_context.h"

namespace Engine {

class Object;
class Scene;
class CopyMap;

enum class FieldKind {
  Bool,
  Integer,
  Float,
  Double,
  String,
  Vec2,
  Vec3,
  Vec4,
  Rotation,
  Color,
  Enum,
  Array,
  Record,
  AssetReference,
  ObjectReference,
  ComponentReference,
  TemplateReference,
  ResponseList,
};

const char* FieldKindName(FieldKind kind);

// What a field holds, for messages and the type reference: kind plus a readable name such as
// "int32", "Vector3", "CharacterType", "array of Level", "reference to GameConfigs".
struct FieldType {
  FieldKind kind = FieldKind::Bool;
  std::string name;
};

// An authored field of a registered type. Accessors take a pointer to an instance of the type
// that registered the field (an Object* for objects, so fields of a base type work on derived
// objects too).
struct FieldInfo {
  std::string name;
  FieldType type;
  // Works the type out again: a reference's name depends on registrations that may come later.
  std::function<FieldType()> describe;
  Json defaultValue;
  // Checked by the validator: a reference that must be set.
  bool required = false;
  std::function<void(void* instance, const Json& value, ReadContext& context)> read;
  std::function<Json(const void* instance)> write;
  std::function<void(void* destination, const void* source)> copy;
  // Points references into a copied tree at the copy; empty for fields without references.
  std::function<void(void* instance, const CopyMap& map)> remap;
  // For required references: whether the field is still empty.
  std::function<bool(const void* instance)> isEmpty;
};

// A registered operation that authored wiring (response lists, animation events, scripts) calls.
// A type may register several operations of one name with different parameters (overloads).
struct OperationInfo {
  std::string name;
  std::vector<std::string> parameterTypes;
  std::function<std::vector<std::string>()> describeParameters;
  std::vector<std::type_index> parameterIds;
  // Reads authored arguments once and returns the call, or an empty function after reporting
  // what did not fit.
  std::function<std::function<void(Object&)>(const Json& arguments, ReadContext& context)> bindArguments;
  // Calls an operation of one parameter with a value of exactly that parameter's type.
  std::function<void(Object& target, const void* argument)> invokeWith;
};

enum class TypeCategory { Component, DataAsset, Record, Engine };

class ValidationContext;

struct TypeInfo {
  std::string name;
  TypeCategory category = TypeCategory::Record;
  std::type_index type = typeid(void);
  std::string baseName;
  std::string summary;
  std::vector<FieldInfo> fields;  // own fields, in declaration order
  std::vector<OperationInfo> operations;
  // Makes a fresh instance with every field at its default (components and data assets).
  std::function<std::unique_ptr<Object>()> create;
  std::function<bool(const Object& object)> isInstance;
  // Authoring checks that the game does not make at run time; the validator runs them.
  std::function<void(const void* instance, ValidationContext& context)> validate;
};

struct EnumInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::vector<std::pair<std::string, std::int64_t>> values;

  const std::string* NameOf(std::int64_t value) const;
  const std::int64_t* ValueOf(std::string_view valueName) const;
};

// Reports problems found by authoring checks.
class ValidationContext {
public:
  ValidationContext(LoadReport& report, std::string file, std::string pointer = {})
      : _report(report), _file(std::move(file)), _pointer(std::move(pointer)) {}
  void Error(std::string message) { _report.Add(_file, _pointer, std::move(message)); }
  void ErrorAt(std::string pointer, std::string message) {
    _report.Add(_file, _pointer + pointer, std::move(message));
  }
  const std::string& File() const { return _file; }

private:
  LoadReport& _report;
  std::string _file;
  std::string _pointer;
};

// The one table of authored types: what each is called, how it is made, its fields and its
// callable operations. Types register themselves at start-up, next to their code.
class TypeRegistry {
public:
  using SceneCheck = std::function<void(const Scene& scene, ValidationContext& context)>;

  static TypeRegistry& Instance();

  TypeInfo& Add(TypeInfo info);
  // Says that fields or operations were added, so their type names are worked out again before
  // they are next read: types register from static initialisers in no set order, and the name of
  // a reference ("reference to Transform") needs its target registered.
  void NamesChanged() { _namesCurrent = false; }
  void AddEnum(EnumInfo info);
  // A check the validator runs on every scene it loads.
  void AddSceneCheck(SceneCheck check) { _sceneChecks.push_back(std::move(check)); }

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  const EnumInfo* FindEnum(std::type_index type) const;
  const EnumInfo* FindEnum(std::string_view name) const;
  // The registered type of an object: its own class if registered, else the nearest registered
  // base that matches.
  const TypeInfo* TypeOf(const Object& object) const;
  const TypeInfo* Base(const TypeInfo& type) const;
  bool IsA(const TypeInfo& type, const TypeInfo& base) const;
  // Every field, base types first.
  std::vector<const FieldInfo*> Fields(const TypeInfo& type) const;
  const FieldInfo* FindField(const TypeInfo& type, std::string_view name) const;
  // The first operation of that name: own operations first, then the base type's.
  const OperationInfo* FindOperation(const TypeInfo& type, std::string_view name) const;
  // Every overload of that name, own first, then the base types' in registration order. A base
  // operation with the same parameters as one already found is hidden by it.
  std::vector<const OperationInfo*> FindOperations(const TypeInfo& type, std::string_view name) const;
  // Every callable operation with the same hiding rule, own first.
  std::vector<const OperationInfo*> Operations(const TypeInfo& type) const;

  std::vector<const TypeInfo*> Types() const;
  std::vector<const EnumInfo*> Enums() const;
  const std::vector<SceneCheck>& SceneChecks() const { return _sceneChecks; }

private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> _types;
  std::map<std::type_index, TypeInfo*> _byType;
  std::map<std::string, std::unique_ptr<EnumInfo>, std::less<>> _enums;
  std::map<std::type_index, EnumInfo*> _enumsByType;
  std::vector<SceneCheck> _sceneChecks;
  mutable bool _namesCurrent = true;

  void RefreshNames() const;
};

// Runs a registration function once during start-up:
//   const Engine::TypeRegistration registration([] { Engine::RegisterComponent<Card>("Card")...; });
struct TypeRegistration {
  explicit TypeRegistration(void (*registerTypes)()) { registerTypes(); }
};

}  // namespace Engine
