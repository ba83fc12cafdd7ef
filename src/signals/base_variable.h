#pragma once

#include <any>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/core/log.h"
#include "signals/game_event_base.h"
#include "signals/payload_types.h"
#include "signals/value_text.h"

namespace Corvane {

struct SignalTypes;

// A shared value held by a data asset, readable and writable by anything that references it.
// A variable is a channel too: every write raises its payload-less side, also when the value did
// not change and also when the write was refused. BaseVariable<> is the type-free view.
template <class T = void>
class BaseVariable;

template <>
class BaseVariable<void> : public GameEventBase<> {
public:
  virtual bool IsClamped() const = 0;
  virtual bool Clampable() const = 0;
  virtual bool ReadOnly() const = 0;
  virtual std::type_index Type() const = 0;
  virtual std::any BaseValue() const = 0;
  // Writes a value of the variable's type; throws std::bad_any_cast, before storing or raising,
  // for a value of another type or for no value where the type is not a reference.
  virtual void BaseValue(const std::any& value) = 0;

protected:
  explicit BaseVariable(std::string name = {}) : GameEventBase(std::move(name)) {}
};

template <class T>
class BaseVariable : public BaseVariable<> {
public:
  using ValueType = T;

  bool IsClamped() const override { return _isClamped; }
  bool Clampable() const override { return false; }
  bool ReadOnly() const override { return _readOnly; }
  std::type_index Type() const override { return typeid(T); }
  std::any BaseValue() const override { return _value; }
  void BaseValue(const std::any& value) override { Value(FromAny(value)); }

  virtual const T& Value() const { return _value; }
  // Stores what SetValue makes of the value, then raises.
  virtual void Value(const T& value) {
    _value = SetValue(value);
    Raise();
  }
  virtual T MinClampValue() const { return Clampable() ? _minClampedValue : T{}; }
  virtual T MaxClampValue() const { return Clampable() ? _maxClampedValue : T{}; }
  // The value a write of `value` would store; stores nothing. A read-only variable keeps its
  // value (and warns); a clamped one clamps.
  virtual T SetValue(const T& value) {
    if (_readOnly) {
      RaiseReadonlyWarning();
      return _value;
    }
    if (Clampable() && IsClamped()) return ClampValue(value);
    return value;
  }
  virtual T SetValue(const BaseVariable<T>& other) { return SetValue(other.Value()); }
  virtual T ClampValue(const T& value) const { return value; }

  void RaiseReadonlyWarning() const {
    if (_readOnly && _raiseWarning) {
      Engine::Log::Warning("Tried to set value on " + Name() + ", but value is readonly!", this);
    }
  }

  operator const T&() const { return Value(); }

  // The authored settings, for code that builds a variable rather than loading it.
  void SetReadOnly(bool readOnly, bool raiseWarning = true) {
    _readOnly = readOnly;
    _raiseWarning = raiseWarning;
  }
  void SetClamp(bool isClamped, const T& min, const T& max) {
    _isClamped = isClamped;
    _minClampedValue = min;
    _maxClampedValue = max;
  }

  std::string ToString() const override { return ToText(_value); }

protected:
  explicit BaseVariable(std::string name = {}) : BaseVariable<>(std::move(name)) {}

  std::optional<std::string> RaiseTracePayload() const override { return ToText(_value); }

private:
  friend struct SignalTypes;

  static T FromAny(const std::any& value) {
    if constexpr (Engine::internal::IsRef<T>::value) {
      if (!value.has_value()) return T{};
    }
    return std::any_cast<T>(value);
  }

  T _value{};
  bool _readOnly = false;
  bool _raiseWarning = true;
  bool _isClamped = false;
  T _minClampedValue{};
  T _maxClampedValue{};
};

// Clamps by the type's own ordering, lower bound first, so with reversed bounds a value below
// the minimum gives the minimum and any other the maximum. Not-a-number orders below every
// number: a plain comparison would let it through.
template <class T>
T ClampToRange(const T& value, const T& min, const T& max) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) return min;
  }
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

// One variable class per value type. Numbers clamp; a scene variable reports itself read-only,
// though only its `_readOnly` field refuses writes.
template <class T>
class TypedVariable final : public BaseVariable<T> {
public:
  explicit TypedVariable(std::string name = {}) : BaseVariable<T>(std::move(name)) {}

  bool Clampable() const override { return IsClampable<T>; }
  bool ReadOnly() const override {
    if constexpr (std::is_same_v<T, SceneInfo>) {
      return true;
    } else {
      return BaseVariable<T>::ReadOnly();
    }
  }
  T ClampValue(const T& value) const override {
    if constexpr (IsClampable<T>) {
      return ClampToRange(value, this->MinClampValue(), this->MaxClampValue());
    } else {
      return value;
    }
  }
};

using AnimationCurveVariable = TypedVariable<Engine::Ref<Engine::AnimationCurve>>;
using AudioClipVariable = TypedVariable<Engine::Ref<Engine::AudioClip>>;
using BoolVariable = TypedVariable<bool>;
using ByteVariable = TypedVariable<std::uint8_t>;
using CharVariable = TypedVariable<char16_t>;
using Color32Variable = TypedVariable<Engine::Color32>;
using ColorVariable = TypedVariable<Engine::Color>;
using DoubleVariable = TypedVariable<double>;
using FloatVariable = TypedVariable<float>;
using SceneObjectVariable = TypedVariable<Engine::Ref<Engine::SceneObject>>;
using IntVariable = TypedVariable<std::int32_t>;
using LongVariable = TypedVariable<std::int64_t>;
using ObjectVariable = TypedVariable<Engine::Ref<Engine::Object>>;
using QuaternionVariable = TypedVariable<Engine::Quaternion>;
using SByteVariable = TypedVariable<std::int8_t>;
using SceneVariable = TypedVariable<SceneInfo>;
using ShortVariable = TypedVariable<std::int16_t>;
using StringVariable = TypedVariable<std::string>;
using TransformVariable = TypedVariable<Engine::Ref<Engine::Transform>>;
using UIntVariable = TypedVariable<std::uint32_t>;
using ULongVariable = TypedVariable<std::uint64_t>;
using UShortVariable = TypedVariable<std::uint16_t>;
using Vector2Variable = TypedVariable<Engine::Vector2>;
using Vector3Variable = TypedVariable<Engine::Vector3>;
using Vector4Variable = TypedVariable<Engine::Vector4>;

// The two four-component types hold the same numbers; neither conversion normalises.
struct QuaternionExtensions {
  static Engine::Vector4 ToVector4(const Engine::Quaternion& rotation) {
    return {rotation.x, rotation.y, rotation.z, rotation.w};
  }
};
struct Vector4Extensions {
  static Engine::Quaternion ToQuaternion(const Engine::Vector4& vector) {
    return Engine::Quaternion(vector.w, vector.x, vector.y, vector.z);
  }
};

}  // namespace Corvane
