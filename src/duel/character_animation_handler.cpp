/*
 * Passes throw and walk requests on to the animator, and checks when content is validated that the
 * animator can accept them. The calls and the check take the parameter names from the same two
 * constants, so renaming one changes both. Without an animator the calls do nothing and the check
 * reports nothing, since the field's Required mark covers that case.
 */
#include "duel/character_animation_handler.h"

#include <string>

#include "platform/assets/type_builder.h"

void CharacterAnimationHandler::PlayThrowAnimation() {
  if (Engine::Animator* target = animator.Get()) target->SetTrigger(ThrowTrigger);
}

void CharacterAnimationHandler::WalkAnimation(bool isWalking) {
  if (Engine::Animator* target = animator.Get()) target->SetBool(WalkingBool, isWalking);
}

namespace {

// An animator may leave the two parameters out (they are made on first use), but one that
// declares them with the other kind, on itself or in its controller, would drop every call.
void CheckParameterKinds(const CharacterAnimationHandler& handler, Engine::ValidationContext& context) {
  const Engine::Animator* target = handler.animator.Get();
  if (!target) return;
  const struct {
    // A reference is enough here because the names are static members that outlive this local
    // table.
    const std::string& name;
    Engine::AnimatorParameterKind kind;
  } wanted[] = {{CharacterAnimationHandler::ThrowTrigger, Engine::AnimatorParameterKind::Trigger},
                {CharacterAnimationHandler::WalkingBool, Engine::AnimatorParameterKind::Bool}};
  for (const auto& want : wanted) {
    // A parameter that is not declared falls out of this loop without an error, which is what lets
    // an animator leave it out.
    for (const Engine::AnimatorParameter& parameter : target->DeclaredParameters()) {
      if (parameter.name != want.name) continue;
      if (parameter.kind != want.kind) {
        context.ErrorOn(handler, "the animator declares '" + want.name + "' as a " +
                                     Engine::AnimatorParameterKindName(parameter.kind) +
                                     "; the character sets it as a " + Engine::AnimatorParameterKindName(want.kind));
      }
      // The first declaration with the wanted name settles it, so each wanted parameter gives at
      // most one error. If "Throw" is declared as a bool, that is reported and "isWalking" is
      // still checked.
      break;
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CharacterAnimationHandler>("CharacterAnimationHandler")
      .Summary("A character's animation parameters: the trigger \"Throw\" and the bool \"isWalking\".")
      .Field("animator", &CharacterAnimationHandler::animator)
      .Required()
      .Operation("PlayThrowAnimation", &CharacterAnimationHandler::PlayThrowAnimation)
      .Operation("WalkAnimation", &CharacterAnimationHandler::WalkAnimation)
      .Validate(CheckParameterKinds);
});

}  // namespace
