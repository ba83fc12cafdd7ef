#pragma once

#include "duel/card.h"
#include "platform/core/math.h"

// The card.throw trace line both throwers write as a card leaves the hand: the owner's side,
// the type ("direct" or "force") and the velocity the card was given or the force it was pushed with.
void TraceDirectThrow(const Card& card);
void TraceForceThrow(const Card& card, const Engine::Vector3& force);
