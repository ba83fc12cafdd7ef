/*
 * Draws one random offset when the component starts and advances the animator by it, keeping the
 * value for Offset().
 */
#include "duel/random_phase.h"

#include "platform/assets/type_builder.h"
#include "platform/core/random.h"

void RandomPhase::Start() {
  Engine::Animator* moved = animator.Get();
  // With no animator, or a loop of zero or less, nothing is drawn: offset stays 0 and later draws
  // from the random sequence are not shifted.
  if (!moved || loopSeconds <= 0.0f) return;
  offset = Engine::Random::Range(0.0f, loopSeconds);
  moved->Advance(offset);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<RandomPhase>("RandomPhase")
      .Summary(
          "Moves an animator on by a random time in 0 to loopSeconds as it starts, from the run's random numbers, "
          "so a looping sway starts at a point of its loop that the seed decides.")
      .Field("animator", &RandomPhase::animator)
      .Required()
      .Field("loopSeconds", &RandomPhase::loopSeconds)
      .Validate([](const RandomPhase& phase, Engine::ValidationContext& context) {
        if (phase.loopSeconds < 0.0f) context.ErrorAt("/loopSeconds", "loopSeconds cannot be negative");
      });
});

}  // namespace
