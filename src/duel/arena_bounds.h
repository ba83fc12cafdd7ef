#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

// Hands a card that has left the arena back to the pool: a card stopped on the way drops through
// the floor with its colliders off, one that missed everything flies past an end, and left alone
// either would be stepped for as long as the level lasts while the pool grew a new copy for every
// throw. Once its object is outside the arena box it is set back as the template starts
// (kinematic, at rest, not stopped, colliders and trail on) and switched off under the pool, free
// again.
//
// Trace: card.leave {card, position} as the card is handed back.
class ArenaBounds final : public Engine::Component {
public:
  // Authored: the arena box in world space; only its bottom and its far ends matter to a card.
  Engine::Vector3 lowestCorner{-15.0f, -2.0f, -30.0f};
  Engine::Vector3 highestCorner{15.0f, 1000.0f, 65.0f};

  // Whether a point is inside the box.
  bool Contains(const Engine::Vector3& point) const;

  void FixedUpdate() override;
};
