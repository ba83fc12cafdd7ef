#pragma once

// Inside the physics folder only: which layers ignore each other, and the rules built on it for
// which Bullet objects and which colliders may meet at all.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/physics/physics_types.h"

class btCollisionObject;
class btCollisionShape;

namespace Engine::PhysicsInternal {

struct ColliderEntry;

// Pairs of layers that ignore each other, both ways at once.
class LayerTable {
public:
  static bool Valid(int layer) { return layer >= 0 && layer < Layers::Count; }
  // Layers out of range are left alone.
  void Set(int a, int b, bool ignore);
  // False for layers out of range.
  bool Ignores(int a, int b) const;

private:
  std::array<std::uint32_t, Layers::Count> _ignored{};  // bit b of row a: layers a and b ignore each other
};

// Whether two children of compound bodies (or single shapes) may touch, by their layers.
bool ShapesMayTouch(const LayerTable& layers, const btCollisionShape* a, const btCollisionShape* b);
// Whether two Bullet objects may form a pair at all (the broadphase filter).
bool ObjectsMayTouch(const LayerTable& layers, const btCollisionObject* a, const btCollisionObject* b);
// Whether a collider pair reports, and as which kind (true: a trigger pair); none when it does not.
std::optional<bool> PairKind(const LayerTable& layers, const ColliderEntry& a, const ColliderEntry& b);

}  // namespace Engine::PhysicsInternal
