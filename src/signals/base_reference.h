#pragma once

#include <memory>
#include <string>

#include "platform/core/callback.h"
#include "platform/core/object.h"
#include "signals/base_variable.h"
#include "signals/game_event_interfaces.h"

namespace Corvane {

struct SignalTypes;

// A stored record that yields a value from an authored constant or from a shared variable,
// whichever the author chose. BaseReference<> is the type-free base.
template <class... T>
class BaseReference;

template <>
class BaseReference<> {
public:
  virtual ~BaseReference() = default;
};

template <class TBase, class TVariable>
class BaseReference<TBase, TVariable> : public BaseReference<> {
public:
  BaseReference() = default;
  explicit BaseReference(const TBase& value) : _useConstant(true), _constantValue(value) {}

  // The constant when it is chosen or no variable is set, else the variable's value.
  const TBase& Value() const {
    const TVariable* variable = _variable.Get();
    if (_useConstant || !variable) return _constantValue;
    return variable->Value();
  }
  // Writes the variable (its read-only and clamp rules apply, and it raises) when it is in use;
  // otherwise switches to the constant and sets it.
  void Value(const TBase& value) {
    if (TVariable* variable = _variable.Get(); variable && !_useConstant) {
      variable->Value(value);
      return;
    }
    _useConstant = true;
    _constantValue = value;
  }
  bool IsValueDefined() const { return _useConstant || _variable; }

  // A reference of the same class with the same fields; the variable is shared, not copied.
  virtual std::unique_ptr<BaseReference<>> CreateCopy() const = 0;

  // Registrations go to the variable's payload-less side whenever one is set, even while the
  // constant is in use; without a variable they do nothing.
  void AddListener(IGameEventListener<>& listener) {
    if (TVariable* variable = _variable.Get()) variable->AddListener(listener);
  }
  void RemoveListener(IGameEventListener<>& listener) {
    if (TVariable* variable = _variable.Get()) variable->RemoveListener(listener);
  }
  void AddListener(const Engine::Callback<>& action) {
    if (TVariable* variable = _variable.Get()) variable->AddListener(action);
  }
  void RemoveListener(const Engine::Callback<>& action) {
    if (TVariable* variable = _variable.Get()) variable->RemoveListener(action);
  }

  virtual std::string ToString() const { return ToText(Value()); }

  // The authored fields, for code that builds a reference rather than loading it.
  bool UseConstant() const { return _useConstant; }
  void SetUseConstant(bool useConstant) { _useConstant = useConstant; }
  const TBase& ConstantValue() const { return _constantValue; }
  TVariable* Variable() const { return _variable.Get(); }
  void SetVariable(TVariable* variable) { _variable = variable; }

private:
  friend struct SignalTypes;
  bool _useConstant = false;
  TBase _constantValue{};
  Engine::Ref<TVariable> _variable;
};

// One reference class per value type, paired with the variable class of the same stem.
template <class T>
class TypedReference final : public BaseReference<T, TypedVariable<T>> {
public:
  TypedReference() = default;
  explicit TypedReference(const T& value) : BaseReference<T, TypedVariable<T>>(value) {}

  std::unique_ptr<BaseReference<>> CreateCopy() const override { return std::make_unique<TypedReference>(*this); }
};

using AnimationCurveReference = TypedReference<Engine::Ref<Engine::AnimationCurve>>;
using AudioClipReference = TypedReference<Engine::Ref<Engine::AudioClip>>;
using BoolReference = TypedReference<bool>;
using ByteReference = TypedReference<std::uint8_t>;
using CharReference = TypedReference<char16_t>;
using Color32Reference = TypedReference<Engine::Color32>;
using ColorReference = TypedReference<Engine::Color>;
using DoubleReference = TypedReference<double>;
using FloatReference = TypedReference<float>;
using SceneObjectReference = TypedReference<Engine::Ref<Engine::SceneObject>>;
using IntReference = TypedReference<std::int32_t>;
using LongReference = TypedReference<std::int64_t>;
using ObjectReference = TypedReference<Engine::Ref<Engine::Object>>;
using QuaternionReference = TypedReference<Engine::Quaternion>;
using SByteReference = TypedReference<std::int8_t>;
using SceneReference = TypedReference<SceneInfo>;
using ShortReference = TypedReference<std::int16_t>;
using StringReference = TypedReference<std::string>;
using TransformReference = TypedReference<Engine::Ref<Engine::Transform>>;
using UIntReference = TypedReference<std::uint32_t>;
using ULongReference = TypedReference<std::uint64_t>;
using UShortReference = TypedReference<std::uint16_t>;
using Vector2Reference = TypedReference<Engine::Vector2>;
using Vector3Reference = TypedReference<Engine::Vector3>;
using Vector4Reference = TypedReference<Engine::Vector4>;

}  // namespace Corvane
