#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene_object.h"

namespace AppAssets::Scripts {

// The first-in-first-out queue of free coins, on a ring of fixed room: the pool only ever holds
// the coins it made, so once sized it never allocates, however often coins come and go.
class CoinQueue {
public:
  void Reserve(std::size_t capacity) {
    _ring.assign(capacity, {});
    _head = 0;
    _count = 0;
  }
  bool Empty() const { return _count == 0; }
  std::size_t Count() const { return _count; }
  std::size_t Capacity() const { return _ring.size(); }

  // False, doing nothing, when the ring is full.
  bool Enqueue(Engine::SceneObject& coin) {
    if (_count == _ring.size()) return false;
    _ring[(_head + _count) % _ring.size()] = &coin;
    ++_count;
    return true;
  }
  // The coin at the head, or none when empty; a coin destroyed meanwhile reads as none too.
  Engine::SceneObject* Dequeue() {
    if (_count == 0) return nullptr;
    Engine::Ref<Engine::SceneObject> coin = _ring[_head];
    _ring[_head] = {};
    _head = (_head + 1) % _ring.size();
    --_count;
    return coin.Get();
  }

private:
  std::vector<Engine::Ref<Engine::SceneObject>> _ring;
  std::size_t _head = 0;
  std::size_t _count = 0;
};

}  // namespace AppAssets::Scripts
