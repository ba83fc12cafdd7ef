#include "platform/physics/entry_pool.h"

#include <algorithm>

#include "platform/physics/world.h"

namespace Engine::PhysicsInternal {
namespace {

// Made with the world: a duel of a small level has about twenty colliders and as many bodies at
// once (the parts, their pieces, the cards in play and the ones that flew on).
constexpr std::size_t kMadeAhead = 32;
// Room in a body's lists of colliders: a card or a piece has one or two.
constexpr std::size_t kReservedBodyColliders = 4;

std::unique_ptr<ColliderEntry> MakeColliderEntry() {
  auto entry = std::make_unique<ColliderEntry>();
  entry->hullSource.reserve(ConvexHullCollider::MaxHullPoints);
  return entry;
}

std::unique_ptr<BodyEntry> MakeBodyEntry() {
  auto entry = std::make_unique<BodyEntry>();
  entry->solids.reserve(kReservedBodyColliders);
  entry->triggers.reserve(kReservedBodyColliders);
  entry->parts.reserve(kReservedBodyColliders);
  return entry;
}

void Blank(ColliderEntry& entry) {
  std::vector<Vector3> points = std::move(entry.hullSource);
  entry = ColliderEntry{};
  points.clear();
  entry.hullSource = std::move(points);
}

void Blank(BodyEntry& entry) {
  std::vector<ColliderEntry*> lists[3] = {std::move(entry.solids), std::move(entry.triggers), std::move(entry.parts)};
  entry = BodyEntry{};
  for (auto& list : lists) list.clear();
  entry.solids = std::move(lists[0]);
  entry.triggers = std::move(lists[1]);
  entry.parts = std::move(lists[2]);
}

template <class Entry>
std::unique_ptr<Entry> Take(std::vector<std::unique_ptr<Entry>>& spares, std::unique_ptr<Entry> (*make)()) {
  if (spares.empty()) return make();
  std::unique_ptr<Entry> entry = std::move(spares.back());
  spares.pop_back();
  return entry;
}

template <class Entry>
void RetireInto(std::vector<std::unique_ptr<Entry>>& listed, std::vector<std::unique_ptr<Entry>>& spares,
                const Entry* retired) {
  const auto found = std::find_if(listed.begin(), listed.end(), [retired](const auto& e) { return e.get() == retired; });
  if (found == listed.end()) return;
  std::unique_ptr<Entry> entry = std::move(*found);
  listed.erase(found);
  if (spares.size() >= EntryPool::MaxSpares) return;
  Blank(*entry);
  spares.push_back(std::move(entry));
}

template <class Entry>
void TopUp(std::vector<std::unique_ptr<Entry>>& spares, std::size_t wanted, std::unique_ptr<Entry> (*make)()) {
  wanted = std::min(wanted, EntryPool::MaxSpares);
  while (spares.size() < wanted) spares.push_back(make());
}

}  // namespace

EntryPool::EntryPool() {
  // Room for every spare kept, so retiring one never allocates.
  _colliders.reserve(MaxSpares);
  _bodies.reserve(MaxSpares);
  Reserve(kMadeAhead, kMadeAhead);
}

EntryPool::~EntryPool() = default;

std::unique_ptr<ColliderEntry> EntryPool::TakeCollider() { return Take(_colliders, &MakeColliderEntry); }
std::unique_ptr<BodyEntry> EntryPool::TakeBody() { return Take(_bodies, &MakeBodyEntry); }

void EntryPool::Retire(std::vector<std::unique_ptr<ColliderEntry>>& listed, const ColliderEntry* entry) {
  RetireInto(listed, _colliders, entry);
}
void EntryPool::Retire(std::vector<std::unique_ptr<BodyEntry>>& listed, const BodyEntry* entry) {
  RetireInto(listed, _bodies, entry);
}

void EntryPool::Reserve(std::size_t colliders, std::size_t bodies) {
  TopUp(_colliders, colliders, &MakeColliderEntry);
  TopUp(_bodies, bodies, &MakeBodyEntry);
}

}  // namespace Engine::PhysicsInternal
