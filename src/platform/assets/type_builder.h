/*
 * Turns member pointers into type-erased accessors and files them in the type registry. For
 * anything but an enum, a Register function builds a TypeInfo, hands it to TypeRegistry::Add and
 * wraps the stored entry in a TypeBuilder, whose chained calls fill that entry in place. Field
 * wraps FieldCodec in lambdas that take void pointers, while Operation goes through AddOperation,
 * which makes a method callable from JSON arguments. Both tell the registry that names have
 * changed, since a readable type name may depend on a later registration. Required acts on the
 * field added last, so its place in the chain matters.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/assets/field_codec.h"
#include "platform/assets/type_registry.h"
#include "platform/core/component.h"
#include "platform/core/data_asset.h"

namespace Engine {

// Registers a type's fields and operations in a few readable lines next to the type:
//
//   Engine::RegisterComponent<Card>("Card")
//       .Field("rotateForce", &Card::rotateForce)
//       .Field("gameConfigs", &Card::gameConfigs).Required()
//       .Operation("Throw", &Card::Throw);
template <class T>
class TypeBuilder {
public:
  // Keeps a reference to the registry's own entry, so each chained call takes effect at once and
  // no closing step is needed.
  explicit TypeBuilder(TypeInfo& info) : _info(info) {}

  // Stores only a name, which the registry looks up on each walk, so the base may be registered
  // later. On a component this replaces the "Component" that RegisterComponent filled in.
  TypeBuilder& Base(std::string baseName) {
    _info.baseName = std::move(baseName);
    return *this;
  }
  TypeBuilder& Summary(std::string summary) {
    _info.summary = std::move(summary);
    return *this;
  }

  template <class F, class Owner>
  TypeBuilder& Field(std::string name, F Owner::*member) {
    // A member declared in a base class is accepted too, because a pointer to a base's member can
    // be applied to the T that Cast yields.
    static_assert(std::is_base_of_v<Owner, T> || std::is_same_v<Owner, T>, "field of another type");
    using Codec = FieldCodec<F>;
    FieldInfo field;
    field.name = std::move(name);
    field.type = Codec::Type();
    field.describe = &Codec::Type;
    // The accessors capture the member pointer by value and nothing of the builder, so they can
    // outlive it in the registry.
    field.read = [member](void* instance, const Json& value, ReadContext& context) {
      Codec::Read(Cast(instance).*member, value, context);
    };
    field.write = [member](const void* instance) { return Codec::Write(Cast(instance).*member); };
    field.copy = [member](void* destination, const void* source) {
      Cast(destination).*member = Cast(source).*member;
    };
    // The next three accessors are set only for field types that support them. For others the
    // function stays empty, so callers must test it before calling.
    if constexpr (internal::HasRemap<Codec, F>) {
      field.remap = [member](void* instance, const CopyMap& map) { Codec::Remap(Cast(instance).*member, map); };
    }
    if constexpr (internal::IsRef<F>::value) {
      field.isEmpty = [member](const void* instance) { return !(Cast(instance).*member).IsAlive(); };
    }
    if constexpr (internal::HoldsRecords<F>) {
      field.visitRecords = [member](const void* instance, const RecordVisitor& visit) {
        internal::VisitRecords(Cast(instance).*member, std::string(), visit);
      };
    }
    // Needs field.write to be set already. Without a sample, as for an abstract class, the default
    // stays a null JSON value.
    if (const void* sample = Sample()) field.defaultValue = field.write(sample);
    _info.fields.push_back(std::move(field));
    TypeRegistry::Instance().NamesChanged();
    return *this;
  }

  // Marks the field added last as one the validator requires to be set.
  TypeBuilder& Required() {
    // Without a field to mark, the call does nothing.
    if (!_info.fields.empty()) _info.fields.back().required = true;
    return *this;
  }

  template <class Owner, class R, class... P>
  TypeBuilder& Operation(std::string name, R (Owner::*method)(P...)) {
    // Decaying turns a const std::string& parameter into std::string, so a value can be stored and
    // later passed by const reference. A method that takes a non-const reference therefore does
    // not compile here. The method's result is dropped.
    return AddOperation<P...>(std::move(name), [method](T& target, const std::decay_t<P>&... args) {
      (target.*method)(args...);
    });
  }
  // Pointers to const methods are a different type, so they need this overload.
  template <class Owner, class R, class... P>
  TypeBuilder& Operation(std::string name, R (Owner::*method)(P...) const) {
    return AddOperation<P...>(std::move(name), [method](T& target, const std::decay_t<P>&... args) {
      (target.*method)(args...);
    });
  }

  TypeBuilder& Validate(std::function<void(const T&, ValidationContext&)> check) {
    // A type has one check: a second call replaces the first.
    _info.validate = [check = std::move(check)](const void* instance, ValidationContext& context) {
      check(Cast(instance), context);
    };
    return *this;
  }

  const TypeInfo& Info() const { return _info; }

private:
  // Objects are handed around as Object*, records as themselves.
  static T& Cast(void* instance) {
    // A void pointer must be cast back to the type it was made from. Objects arrive as Object*, so
    // the cast goes through Object and lets the compiler adjust the address to T; a direct cast
    // would go wrong wherever Object does not sit at the start of T.
    if constexpr (std::is_base_of_v<Object, T>) {
      return static_cast<T&>(*static_cast<Object*>(instance));
    } else {
      return *static_cast<T*>(instance);
    }
  }
  // Borrows the mutable overload; the result is const again, so nothing is written through it.
  static const T& Cast(const void* instance) { return Cast(const_cast<void*>(instance)); }

  // A default instance for writing the fields' defaults, made once per registration.
  const void* Sample() {
    // The flag stops a new attempt at every field for types that yield no sample, whose pointer
    // stays null.
    if (!_sample && !_sampleTried) {
      _sampleTried = true;
      if constexpr (std::is_base_of_v<Object, T>) {
        // The pointer is held as the Object* that create returned, which is the form Cast expects,
        // and the deleter turns it back into Object* before deleting.
        if (_info.create) _sample = std::shared_ptr<void>(_info.create().release(), [](void* p) {
          delete static_cast<Object*>(p);
        });
      } else if constexpr (std::is_default_constructible_v<T>) {
        _sample = std::make_shared<T>();
      }
    }
    return _sample.get();
  }

  template <class... P, class Call>
  TypeBuilder& AddOperation(std::string name, Call call) {
    static_assert(std::is_base_of_v<Object, T>, "only objects have operations");
    OperationInfo operation;
    operation.name = std::move(name);
    operation.describeParameters = [] { return std::vector<std::string>{FieldCodec<std::decay_t<P>>::Type().name...}; };
    operation.parameterTypes = operation.describeParameters();
    // Ids are of decayed types, so int and const int& count as the same parameter when the
    // registry looks for hidden overloads.
    operation.parameterIds = {std::type_index(typeid(std::decay_t<P>))...};
    const std::string operationName = operation.name;
    // Arguments are checked and converted once here; the returned function holds its own copies
    // and can run repeatedly without the JSON. The parameter names are worked out only when an
    // error is reported, so the message has them as known by then.
    operation.bindArguments = [call, operationName, describe = operation.describeParameters](
                                  const Json& arguments, ReadContext& context) -> std::function<void(Object&)> {
      // The count must match exactly, as C++ default arguments are not seen here: for two
      // parameters, [5] is reported with "found 1". A method without parameters needs [], and a
      // value that is not an array is described instead of counted.
      if (!arguments.is_array() || arguments.size() != sizeof...(P)) {
        context.Error(operationName + " takes " + std::to_string(sizeof...(P)) + " argument" +
                      (sizeof...(P) == 1 ? "" : "s") + " " + ParameterList(describe()) + ", found " +
                      (arguments.is_array() ? std::to_string(arguments.size()) : DescribeJson(arguments)));
        return {};
      }
      // Each decayed parameter type must be default constructible for this tuple, and copyable for
      // the std::function that keeps it.
      std::tuple<std::decay_t<P>...> values{};
      const bool ok = ReadArguments(values, arguments, context, std::index_sequence_for<P...>{});
      if (!ok) return {};
      return [call, values](Object& target) {
        std::apply([&](const auto&... args) { call(static_cast<T&>(target), args...); }, values);
      };
    };
    // With one parameter the pack expands to a single dereference of argument. For other counts
    // invokeWith stays empty. The caller must match the pointed-to type to parameterIds[0]
    // beforehand.
    if constexpr (sizeof...(P) == 1) {
      operation.invokeWith = [call](Object& target, const void* argument) {
        call(static_cast<T&>(target), *static_cast<const std::decay_t<P>*>(argument)...);
      };
    }
    _info.operations.push_back(std::move(operation));
    TypeRegistry::Instance().NamesChanged();
    return *this;
  }

  template <class Tuple, std::size_t... I>
  static bool ReadArguments(Tuple& values, const Json& arguments, ReadContext& context, std::index_sequence<I...>) {
    bool ok = true;
    (
        [&] {
          ReadContext::Step step(context, I);
          using Value = std::tuple_element_t<I, Tuple>;
          // Read stands before "&& ok", so arguments after a failed one are still read and can
          // report their own problems. The comma fold runs from left to right; with no parameters
          // it is empty and ok stays true.
          ok = FieldCodec<Value>::Read(std::get<I>(values), arguments[I], context) && ok;
        }(),
        ...);
    return ok;
  }

  // Lives on the heap in the registry, so it stays put while other types are added.
  TypeInfo& _info;
  std::shared_ptr<void> _sample;
  bool _sampleTried = false;
};

namespace internal {
template <class T>
TypeInfo MakeObjectType(std::string name, TypeCategory category) {
  TypeInfo info;
  info.name = std::move(name);
  info.category = category;
  info.type = std::type_index(typeid(T));
  // Abstract types and those without a default constructor leave create empty, which callers have
  // to test for.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.create = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
  }
  // dynamic_cast also accepts subclasses of T, which lets TypeOf place an object whose own class
  // is not registered.
  info.isInstance = [](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; };
  return info;
}
}  // namespace internal

template <class T>
TypeBuilder<T> RegisterComponent(std::string name) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo info = internal::MakeObjectType<T>(std::move(name), TypeCategory::Component);
  info.baseName = "Component";
  return TypeBuilder<T>(TypeRegistry::Instance().Add(std::move(info)));
}

template <class T>
TypeBuilder<T> RegisterDataAsset(std::string name) {
  static_assert(std::is_base_of_v<DataAsset, T>);
  return TypeBuilder<T>(TypeRegistry::Instance().Add(internal::MakeObjectType<T>(std::move(name), TypeCategory::DataAsset)));
}

// Engine objects that files and scripts address but do not create: scene objects, transforms.
template <class T>
TypeBuilder<T> RegisterEngineType(std::string name) {
  TypeInfo info = internal::MakeObjectType<T>(std::move(name), TypeCategory::Engine);
  // Cleared before any field is added, so Sample finds nothing to make and the recorded defaults
  // stay null.
  info.create = nullptr;
  return TypeBuilder<T>(TypeRegistry::Instance().Add(std::move(info)));
}

// Assets of a registered kind (animators/, clips/ ...): made by their kind's loader from their own
// folder, so a data asset file cannot name them as its type. The loader fills their fields.
template <class T>
TypeBuilder<T> RegisterKindAsset(std::string name) {
  static_assert(std::is_base_of_v<DataAsset, T>);
  // Unlike RegisterEngineType, this keeps create where T allows one, so field defaults can still
  // be written from a sample.
  return TypeBuilder<T>(TypeRegistry::Instance().Add(internal::MakeObjectType<T>(std::move(name), TypeCategory::Engine)));
}

// Records get neither create nor isInstance, so TypeOf passes over them. Their defaults come from
// a plain T made in Sample, if T is default constructible.
template <class T>
TypeBuilder<T> RegisterRecord(std::string name) {
  TypeInfo info;
  info.name = std::move(name);
  info.category = TypeCategory::Record;
  info.type = std::type_index(typeid(T));
  return TypeBuilder<T>(TypeRegistry::Instance().Add(std::move(info)));
}

template <class E>
void RegisterEnum(std::string name, std::vector<std::pair<std::string, std::int64_t>> values) {
  static_assert(std::is_enum_v<E>);
  TypeRegistry::Instance().AddEnum({std::move(name), std::type_index(typeid(E)), std::move(values)});
}

}  // namespace Engine
