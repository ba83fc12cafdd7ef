/*
 * Relays a throw animation's release event to the thrower, and checks whole scenes for throw
 * animations that would release nothing. At run time the animation event names one of the two
 * methods, which starts the matching thrower if it is set. The check follows the same path
 * backwards: from each animation handler to its animator's controller, through the transitions
 * fired by the throw trigger, to the clip's events and the bridges that would receive them.
 */
#include "duel/character_throw_animation_event.h"

#include <string>

#include "duel/character_animation_handler.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"

void CharacterThrowAnimationEvent::RaiseThrowEvent() {
  if (CardThrower* thrower = cardThrower.Get()) thrower->StartThrow();
}

void CharacterThrowAnimationEvent::AIRaiseThrowEvent() {
  if (AICardThrower* thrower = aiCardThrower.Get()) thrower->StartThrow();
}

namespace {

// Whether a release event of this clip reaches a thrower through a bridge on the animator's object.
bool ClipReleasesACard(const Engine::ClipContent& clip, const Engine::SceneObject& model) {
  // Only bridges on the animator's own object count, since events are not delivered to its parents
  // or children.
  const auto bridges = model.GetComponents<CharacterThrowAnimationEvent>();
  for (const Engine::AnimationEventKey& event : clip.events) {
    for (const CharacterThrowAnimationEvent* bridge : bridges) {
      // A disabled bridge is not accepted as a receiver, so a clip that relies on one alone is
      // reported.
      if (!bridge->Enabled()) continue;
      // The event and the field have to agree: a clip calling RaiseThrowEvent on a bridge with
      // only aiCardThrower set does not pass.
      if (event.call == CharacterThrowAnimationEvent::PlayerRelease && bridge->cardThrower) return true;
      if (event.call == CharacterThrowAnimationEvent::AIRelease && bridge->aiCardThrower) return true;
    }
  }
  return false;
}

// Every state a character's "Throw" trigger leads to plays a clip whose release event reaches a
// thrower; otherwise the throw animation plays and no card ever leaves the hand.
void CheckThrowClips(const Engine::Scene& scene, Engine::ValidationContext& context) {
  for (const auto& root : scene.RootObjects()) {
    for (const CharacterAnimationHandler* handler : root->GetComponentsInChildren<CharacterAnimationHandler>(true)) {
      const Engine::Animator* animator = handler->animator.Get();
      const Engine::AnimatorController* controller = animator ? animator->controller.Get() : nullptr;
      // Without an animator or controller there are no transitions to follow, so the handler is
      // passed over here.
      if (!controller) continue;
      const auto& clips = controller->StateClips();
      for (const auto& transition : controller->Transitions()) {
        bool onThrow = false;
        for (const auto& condition : transition.conditions) {
          // A negative index would turn into a huge unsigned one, so the single size test below
          // rejects it along with those past the end.
          const auto index = static_cast<std::size_t>(condition.parameter);
          // Accumulates over the conditions, so one on the throw trigger is enough even when the
          // transition has others.
          onThrow |= condition.isTrigger && index < controller->parameters.size() &&
                     controller->parameters[index].name == CharacterAnimationHandler::ThrowTrigger;
        }
        const auto to = static_cast<std::size_t>(transition.to);
        // The target indexes both lists, so it must lie within each; a transition pointing outside
        // them is skipped, not reported.
        if (!onThrow || to >= clips.size() || to >= controller->states.size()) continue;
        const Engine::ClipContent* clip = clips[to];
        // A state with no clip at all falls through to the error too, since it has no release
        // event either.
        if (clip && ClipReleasesACard(*clip, animator->GetSceneObject())) continue;
        // Reported once per transition, so two throw transitions into the same bad state give two
        // errors.
        context.ErrorOn(*handler, "the throw state '" + controller->states[to].name + "' of animator:" +
                                      controller->Name() + " has no release event (" +
                                      CharacterThrowAnimationEvent::PlayerRelease + " or " +
                                      CharacterThrowAnimationEvent::AIRelease +
                                      ") that reaches a thrower through a CharacterThrowAnimationEvent on '" +
                                      animator->GetSceneObject().Name() + "'; no card would leave the hand");
      }
    }
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<CharacterThrowAnimationEvent>("CharacterThrowAnimationEvent")
      .Summary(
          "The throw animation's release frame: its event calls RaiseThrowEvent (the player's CardThrower.StartThrow) "
          "or AIRaiseThrowEvent (the AICardThrower's). Goes on the animator's object.")
      .Field("cardThrower", &CharacterThrowAnimationEvent::cardThrower)
      .Field("aiCardThrower", &CharacterThrowAnimationEvent::aiCardThrower)
      .Operation("RaiseThrowEvent", &CharacterThrowAnimationEvent::RaiseThrowEvent)
      .Operation("AIRaiseThrowEvent", &CharacterThrowAnimationEvent::AIRaiseThrowEvent);
  // Registered for the scene instead of as this component's own validation because a model that
  // lacks the bridge altogether must be caught too.
  Engine::TypeRegistry::Instance().AddSceneCheck(&CheckThrowClips);
});

}  // namespace
