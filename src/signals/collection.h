#pragma once

#include <algorithm>
#include <any>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include "signals/base_variable.h"
#include "signals/corvane_base.h"
#include "signals/value_text.h"

namespace Corvane {

struct SignalTypes;

// A data asset holding a shared list of values of one type, with set semantics on Add. Positions
// outside the list throw std::out_of_range and change nothing. BaseCollection is the view for
// code that does not know the element type: values go in and out as std::any.
class BaseCollection : public CorvaneBaseObject {
public:
  virtual std::size_t Count() const = 0;
  virtual std::type_index Type() const = 0;
  virtual std::any ObjectAt(std::size_t index) const = 0;
  // Throws std::bad_any_cast for a value of another type.
  virtual void SetObjectAt(std::size_t index, const std::any& value) = 0;
  virtual bool ContainsObject(const std::any& value) const = 0;
  // The elements in order.
  std::vector<std::any> Objects() const {
    std::vector<std::any> objects;
    objects.reserve(Count());
    for (std::size_t i = 0; i < Count(); ++i) objects.push_back(ObjectAt(i));
    return objects;
  }

protected:
  explicit BaseCollection(std::string name = {}) : CorvaneBaseObject(std::move(name)) {}
};

template <class T>
class Collection : public BaseCollection {
public:
  using ValueType = T;
  using List = std::vector<T>;

  // Replaces without any duplicate test.
  typename List::reference operator[](std::size_t index) { return _list.at(index); }
  typename List::const_reference operator[](std::size_t index) const { return _list.at(index); }

  // Appends unless an equal element is there already.
  void Add(const T& value) {
    if (!Contains(value)) _list.push_back(value);
  }
  void Remove(const T& value) {
    const auto found = std::find(_list.begin(), _list.end(), value);
    if (found != _list.end()) _list.erase(found);
  }
  void Clear() { _list.clear(); }
  bool Contains(const T& value) const { return std::find(_list.begin(), _list.end(), value) != _list.end(); }
  int IndexOf(const T& value) const {
    const auto found = std::find(_list.begin(), _list.end(), value);
    return found == _list.end() ? -1 : static_cast<int>(found - _list.begin());
  }
  void RemoveAt(std::size_t index) {
    if (index >= _list.size()) throw std::out_of_range("no element at position " + std::to_string(index));
    _list.erase(_list.begin() + static_cast<std::ptrdiff_t>(index));
  }
  // No duplicate test; the position may be the end.
  void Insert(std::size_t index, const T& value) {
    if (index > _list.size()) throw std::out_of_range("cannot insert at position " + std::to_string(index));
    _list.insert(_list.begin() + static_cast<std::ptrdiff_t>(index), value);
  }
  List ToArray() const { return _list; }
  // The underlying list.
  List& Items() { return _list; }
  const List& Items() const { return _list; }
  auto begin() const { return _list.begin(); }
  auto end() const { return _list.end(); }

  std::size_t Count() const override { return _list.size(); }
  std::type_index Type() const override { return typeid(T); }
  std::any ObjectAt(std::size_t index) const override { return T(_list.at(index)); }
  void SetObjectAt(std::size_t index, const std::any& value) override {
    const T& element = std::any_cast<const T&>(value);
    _list.at(index) = element;
  }
  bool ContainsObject(const std::any& value) const override {
    const T* element = std::any_cast<T>(&value);
    return element && Contains(*element);
  }

  std::string ToString() const override {
    return "Collection<" + TypeName<T>() + ">(" + std::to_string(_list.size()) + ")";
  }

protected:
  explicit Collection(std::string name = {}) : BaseCollection(std::move(name)) {}

private:
  friend struct SignalTypes;
  List _list;
};

// What a collection of a value type holds: the value itself, except that a scene collection
// lists scene variables rather than scene descriptions.
template <class T>
struct CollectionElement {
  using Type = T;
};
template <>
struct CollectionElement<SceneInfo> {
  using Type = Engine::Ref<SceneVariable>;
};

// One collection class per value type.
template <class T>
class TypedCollection final : public Collection<typename CollectionElement<T>::Type> {
public:
  explicit TypedCollection(std::string name = {}) : Collection<typename CollectionElement<T>::Type>(std::move(name)) {}
};

using AnimationCurveCollection = TypedCollection<Engine::Ref<Engine::AnimationCurve>>;
using AudioClipCollection = TypedCollection<Engine::Ref<Engine::AudioClip>>;
using BoolCollection = TypedCollection<bool>;
using ByteCollection = TypedCollection<std::uint8_t>;
using CharCollection = TypedCollection<char16_t>;
using Color32Collection = TypedCollection<Engine::Color32>;
using ColorCollection = TypedCollection<Engine::Color>;
using DoubleCollection = TypedCollection<double>;
using FloatCollection = TypedCollection<float>;
using SceneObjectCollection = TypedCollection<Engine::Ref<Engine::SceneObject>>;
using IntCollection = TypedCollection<std::int32_t>;
using LongCollection = TypedCollection<std::int64_t>;
using ObjectCollection = TypedCollection<Engine::Ref<Engine::Object>>;
using QuaternionCollection = TypedCollection<Engine::Quaternion>;
using SByteCollection = TypedCollection<std::int8_t>;
using SceneCollection = TypedCollection<SceneInfo>;
using ShortCollection = TypedCollection<std::int16_t>;
using StringCollection = TypedCollection<std::string>;
using TransformCollection = TypedCollection<Engine::Ref<Engine::Transform>>;
using UIntCollection = TypedCollection<std::uint32_t>;
using ULongCollection = TypedCollection<std::uint64_t>;
using UShortCollection = TypedCollection<std::uint16_t>;
using Vector2Collection = TypedCollection<Engine::Vector2>;
using Vector3Collection = TypedCollection<Engine::Vector3>;
using Vector4Collection = TypedCollection<Engine::Vector4>;

}  // namespace Corvane
