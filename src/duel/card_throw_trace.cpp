/*
 * Writes the card.throw trace for both sides, one function for each kind of throw; the direct one
 * must be called after the card has its velocity.
 */
#include "duel/card_throw_trace.h"

#include "duel/character.h"
#include "platform/physics/rigidbody.h"
#include "platform/trace/trace.h"

namespace {

// Every owner type other than AI is written as Player.
const char* OwnerName(const Card& card) {
  const Character* owner = card.Owner();
  if (!owner) return "none";
  return owner->CharacterType() == CharacterType::AI ? "AI" : "Player";
}

}  // namespace

void TraceDirectThrow(const Card& card) {
  // Leaves early so that the body is not read when tracing is off.
  if (!Engine::Trace::On()) return;
  // Read back from the body: what the card really flies with.
  const Engine::Rigidbody* body = card.Rigidbody();
  const Engine::Vector3 velocity = body ? body->Velocity() : Engine::Vector3(0.0f);
  Engine::Trace::Write("card.throw", {{"owner", OwnerName(card)}, {"type", "direct"}, {"velocity", velocity}});
}

void TraceForceThrow(const Card& card, const Engine::Vector3& force) {
  // The force is written as the caller passed it, not read back.
  Engine::Trace::Write("card.throw", {{"owner", OwnerName(card)}, {"type", "force"}, {"force", force}});
}
