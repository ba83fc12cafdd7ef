#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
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

struct TypeInfo;

// Called with each record a field holds: its type, the record, and its JSON pointer below the
// field ("" for the field itself, "/2" for an element of an array).
using RecordVisitor = std::function<void(const TypeInfo& type, const void* record, const std::string& pointer)>;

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
  // For fields holding registered records, directly or in arrays: visits each record, so the
  // validator can check them as it checks their owner.
  std::function<void(const void* instance, const RecordVisitor& visit)> visitRecords;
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

// Reports problems found by authoring checks, at the instance being checked (a data asset, a
// component, a record or a whole scene) in the file that authors it.
class ValidationContext {
public:
  // Where an object of the checked file is authored, as a JSON pointer ("/objects/3" or
  // "/objects/3/components/1"); empty when the file does not author it. Every context made with
  // At() copies it, so it should refer to its table of objects rather than hold one.
  using Locator = std::function<std::string(const Object& object)>;

  ValidationContext(LoadReport& report, std::string file, std::string pointer = {}, Locator locate = {})
      : _report(report), _file(std::move(file)), _pointer(std::move(pointer)), _locate(std::move(locate)) {}

  // At the checked instance.
  void Error(std::string message) { _report.Add(_file, _pointer, std::move(message)); }
  // Below the checked instance: ErrorAt("/speed", ...) for one of its fields.
  void ErrorAt(const std::string& pointer, std::string message) {
    _report.Add(_file, _pointer + pointer, std::move(message));
  }
  // At the entry of the file that authors an object or component; parts of a template copy report
  // at the object made from the template. At the checked instance when the file has no such entry.
  void ErrorOn(const Object& object, std::string message) {
    std::string pointer = _locate ? _locate(object) : std::string();
    _report.Add(_file, pointer.empty() ? _pointer : std::move(pointer), std::move(message));
  }
  // A context for a part of the checked instance, such as a record in one of its fields.
  ValidationContext At(const std::string& pointer) const {
    return ValidationContext(_report, _file, _pointer + pointer, _locate);
  }
  const std::string& File() const { return _file; }
  const std::string& Pointer() const { return _pointer; }

private:
  LoadReport& _report;
  std::string _file;
  std::string _pointer;
  Locator _locate;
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
  // A check the validator runs on every scene it reads. The scene is detached: its objects are in
  // place with their components filled, nothing in it has run, and it is dropped after the checks.
  // Its name is the scene's, its build index its place in the build list (-1 when it is not there).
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
  // Calls fn(const FieldInfo&) for the same fields in the same order, without gathering them: for
  // copying components in play, which must not allocate.
  template <class Fn>
  void ForEachField(const TypeInfo& type, Fn&& fn) const {
    RefreshNames();
    if (const TypeInfo* base = Base(type)) ForEachField(*base, fn);
    for (const FieldInfo& field : type.fields) fn(field);
  }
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
  // Sorted by name for listings; the hash maps serve the loaders' lookups.
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> _types;
  std::unordered_map<std::string_view, TypeInfo*> _byName;  // views of the names in _types
  std::unordered_map<std::type_index, TypeInfo*> _byType;
  std::map<std::string, std::unique_ptr<EnumInfo>, std::less<>> _enums;
  std::unordered_map<std::type_index, EnumInfo*> _enumsByType;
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
