/*
 * Keeps a symmetric table of layer pairs that ignore each other and filters contacts with it at
 * three levels. ObjectsMayTouch judges whole Bullet objects, ShapesMayTouch single shapes, and
 * PairKind sorts two collider entries into a trigger pair, a solid pair or nothing to report. The
 * first two find their entries through Bullet user pointers.
 */
#include "platform/physics/layer_table.h"

#include "platform/physics/world.h"

namespace Engine::PhysicsInternal {

// Writes both rows, so Ignores needs to read only one: Set(3, 5, true) puts bit 5 in row 3 and bit
// 3 in row 5. The range check also keeps each shift below the 32 bits of a row.
void LayerTable::Set(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b)) return;
  const auto ua = static_cast<std::size_t>(a);
  const auto ub = static_cast<std::size_t>(b);
  if (ignore) {
    _ignored[ua] |= 1u << b;
    _ignored[ub] |= 1u << a;
  } else {
    _ignored[ua] &= ~(1u << b);
    _ignored[ub] &= ~(1u << a);
  }
}

bool LayerTable::Ignores(int a, int b) const {
  if (!Valid(a) || !Valid(b)) return false;
  return (_ignored[static_cast<std::size_t>(a)] >> b) & 1u;
}

bool ShapesMayTouch(const LayerTable& layers, const btCollisionShape* a, const btCollisionShape* b) {
  const auto* x = static_cast<const ColliderEntry*>(a->getUserPointer());
  const auto* y = static_cast<const ColliderEntry*>(b->getUserPointer());
  // A shape with no entry has no layer to test, so it passes.
  return !x || !y || !layers.Ignores(x->layer, y->layer);
}

bool ObjectsMayTouch(const LayerTable& layers, const btCollisionObject* a, const btCollisionObject* b) {
  const auto* ta = static_cast<const ObjectTag*>(a->getUserPointer());
  const auto* tb = static_cast<const ObjectTag*>(b->getUserPointer());
  if (!ta || !tb) return false;
  if (ta->character || tb->character) {
    const ObjectTag* other = ta->character ? tb : ta;
    const CharacterEntry* character = ta->character ? ta->character : tb->character;
    // Dynamic bodies bump into characters; nothing else meets them in the step.
    return other->body && !other->body->kinematic && !other->body->parts.empty() &&
           !layers.Ignores(character->layer, other->body->parts.front()->layer);
  }
  // A tag without a character must name a body or a collider: with no body, the collider is read
  // unchecked.
  const BodyEntry* bodyA = ta->body ? ta->body : ta->collider->body;
  const BodyEntry* bodyB = tb->body ? tb->body : tb->collider->body;
  if (!bodyA && !bodyB) return false;
  if (bodyA == bodyB) return false;
  // This also guarantees that front() below has an element to return.
  if (ta->body && ta->body->parts.empty()) return false;
  if (tb->body && tb->body->parts.empty()) return false;
  const bool triggerA = ta->collider && ta->collider->trigger;
  const bool triggerB = tb->collider && tb->collider->trigger;
  // Two solids need a dynamic body between them; with a trigger, a kinematic body is enough.
  if (!triggerA && !triggerB) {
    const bool dynamicA = bodyA && !bodyA->kinematic;
    const bool dynamicB = bodyB && !bodyB->kinematic;
    if (!dynamicA && !dynamicB) return false;
  }
  // Single colliders are filtered here; children of compound bodies one by one as they meet.
  const ColliderEntry* ca = ta->collider ? ta->collider : (ta->body->compound ? nullptr : ta->body->parts.front());
  const ColliderEntry* cb = tb->collider ? tb->collider : (tb->body->compound ? nullptr : tb->body->parts.front());
  return !(ca && cb && layers.Ignores(ca->layer, cb->layer));
}

std::optional<bool> PairKind(const LayerTable& layers, const ColliderEntry& a, const ColliderEntry& b) {
  if (a.body && a.body == b.body) return std::nullopt;
  if (layers.Ignores(a.layer, b.layer)) return std::nullopt;
  if (a.trigger || b.trigger) {
    if (!a.body && !b.body) return std::nullopt;
    return true;
  }
  const bool dynamicA = a.body && !a.body->kinematic;
  const bool dynamicB = b.body && !b.body->kinematic;
  if (!dynamicA && !dynamicB) return std::nullopt;
  // False means a solid pair, so callers must check that the optional holds a value before reading
  // it.
  return false;
}

}  // namespace Engine::PhysicsInternal
