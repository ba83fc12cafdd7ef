#pragma once

// Inside the physics folder only: the spare entries that colliders and bodies coming into play
// take, so a pooled card coming back or a cut's pieces cost no allocation.

#include <cstddef>
#include <memory>
#include <vector>

namespace Engine::PhysicsInternal {

struct BodyEntry;
struct ColliderEntry;

// Blank entries, with room in their lists, kept for the next colliders and bodies switched on.
// The world makes some with itself and tops them up as a level loads, from what the level holds.
class EntryPool {
public:
  EntryPool();
  ~EntryPool();
  EntryPool(const EntryPool&) = delete;
  EntryPool& operator=(const EntryPool&) = delete;

  // A spare entry, or a new one when none is left.
  std::unique_ptr<ColliderEntry> TakeCollider();
  std::unique_ptr<BodyEntry> TakeBody();
  // Moves the entry out of `listed` into the spares, blank but for its lists' room; frees it
  // when the spares are full.
  void Retire(std::vector<std::unique_ptr<ColliderEntry>>& listed, const ColliderEntry* entry);
  void Retire(std::vector<std::unique_ptr<BodyEntry>>& listed, const BodyEntry* entry);
  // Makes spares until there are at least this many of each (up to the most kept).
  void Reserve(std::size_t colliders, std::size_t bodies);

  std::size_t SpareColliders() const { return _colliders.size(); }
  std::size_t SpareBodies() const { return _bodies.size(); }
  // Spares kept at most; beyond them a removed entry is freed.
  static constexpr std::size_t MaxSpares = 1024;

private:
  std::vector<std::unique_ptr<ColliderEntry>> _colliders;
  std::vector<std::unique_ptr<BodyEntry>> _bodies;
};

}  // namespace Engine::PhysicsInternal
