#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

#include "platform/core/component.h"

namespace Engine {

// The components an object owns, in the order they were added. Most objects carry a few, which
// sit in the object itself, so making or copying such an object allocates no list; more move to
// the heap and grow by doubling. It reads like a vector: indexing, iteration, size, back.
class ComponentList {
public:
  using Owned = std::unique_ptr<Component>;

  ComponentList() = default;
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;
  ~ComponentList() { clear(); }

  const Owned* begin() const { return _data; }
  const Owned* end() const { return _data + _size; }
  std::size_t size() const { return _size; }
  bool empty() const { return _size == 0; }
  const Owned& operator[](std::size_t index) const { return _data[index]; }
  const Owned& back() const { return _data[_size - 1]; }

  void reserve(std::size_t capacity) {
    if (capacity <= _capacity) return;
    auto grown = std::make_unique<Owned[]>(capacity);
    std::move(_data, _data + _size, grown.get());
    _heap = std::move(grown);
    _data = _heap.get();
    _capacity = capacity;
  }
  void push_back(Owned component) {
    if (_size == _capacity) reserve(2 * _capacity);
    _data[_size++] = std::move(component);
  }
  // Frees the component at `at` and closes the gap, as a vector's erase does.
  void erase(const Owned* at) {
    Owned* slot = _data + (at - _data);
    std::move(slot + 1, _data + _size, slot);
    _data[--_size].reset();
  }
  // Frees the components first to last; the count drops once all are gone.
  void clear() {
    for (std::size_t i = 0; i < _size; ++i) _data[i].reset();
    _size = 0;
  }

private:
  static constexpr std::size_t InlineCount = 6;
  Owned _inline[InlineCount];
  std::unique_ptr<Owned[]> _heap;
  Owned* _data = _inline;
  std::size_t _size = 0;
  std::size_t _capacity = InlineCount;
};

}  // namespace Engine
