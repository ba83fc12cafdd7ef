/*
 * Describes the toolkit's components to the engine, each under a string name with a summary, and
 * most with fields and operations that can be reached by name. A single static registration object
 * carries the whole list in one lambda. The concrete contact raisers go through a shared template,
 * while the other components are spelled out one by one. Names are string literals separate from
 * the C++ identifiers, so renaming a member leaves its registered name unchanged, and a new field
 * stays unregistered until it is listed here. Validation callbacks report authoring mistakes with
 * a path to the field concerned.
 */
#include "platform/assets/type_builder.h"
#include "toolkit/contact_raisers.h"
#include "toolkit/event_raisers.h"
#include "toolkit/label_text.h"
#include "toolkit/random_proxies.h"
#include "toolkit/scene_loaded.h"
#include "toolkit/utilities.h"

namespace {

using namespace BraskFramework::EventRaisers;
using namespace BraskFramework::EventRaisers::EngineCallbacks;
using BraskFramework::EventRaisers::SceneEventRaisers::SceneLoaded;
using BraskFramework::Game::Input::OnClick;
using BraskFramework::Game::Utilities::DestroyAfter;
using BraskFramework::Game::Utilities::DestroyComponent;
using BraskFramework::Game::Utilities::DestroySceneObject;
using Game::Utilities::StartAfter;
using EventRaisers::EngineCallbacks::RandomTextEventRaiser;
using namespace BraskFramework::EventRaisers::TriggerEventRaisers;
using namespace BraskFramework::EventRaisers::CollisionEventRaisers;

// Works for both contact families because their base classes declare members with the same names,
// though onHappened differs in type. A raiser passed here must have all of these members. The base
// argument is the registered name of the parent, not a C++ type, so the compiler does not check it
// against the real base class.
template <class Raiser>
void RegisterContactRaiser(const char* name, const char* base, const char* summary) {
  Engine::RegisterComponent<Raiser>(name)
      .Base(base)
      .Summary(summary)
      .Field("isEnable", &Raiser::isEnable)
      .Field("startDuration", &Raiser::startDuration)
      .Field("onHappened", &Raiser::onHappened)
      .Field("tag", &Raiser::tag)
      .Operation("EnableEvent", &Raiser::EnableEvent)
      .Operation("DisableEvent", &Raiser::DisableEvent)
      .Validate([](const Raiser& raiser, Engine::ValidationContext& context) {
        // Written as a negated comparison so that NaN is rejected too: 0 and 1.5 pass, -0.5 fails,
        // and NaN fails because every ordered comparison with it is false. A plain "< 0" test
        // would let NaN through.
        if (!(raiser.startDuration >= 0.0f)) {
          context.ErrorAt("/startDuration", "expected a delay of 0 seconds or more");
        }
      });
}

// An unset label is accepted, since the raiser skips labels that are not set. Only a component
// that is present but has no fitting SetText is reported. The field name becomes the error path,
// for example "/uiTextField".
void CheckLabel(const Engine::Ref<Engine::Component>& label, const char* field, Engine::ValidationContext& context) {
  const Engine::Component* component = label.Get();
  if (component && !Toolkit::TakesLabelText(*component)) {
    context.ErrorAt(std::string("/") + field,
                    "expected a label that takes a text (a component with a SetText operation), found a component "
                    "without one; the raiser could not show its text there");
  }
}

// A namespace-scope constant, so it is constructed during static initialization, without a call
// from elsewhere in this file. Code in the lambda should therefore not count on globals of other
// source files being initialized already.
const Engine::TypeRegistration registration([] {
  using Engine::RegisterComponent;
  RegisterComponent<EventRaiser>("EventRaiser").Summary("The common base of the event raisers; does nothing itself.");
  RegisterComponent<GameEventRaiser>("GameEventRaiser")
      .Base("EventRaiser")
      .Summary("Raise() runs onHappened at once, once per call.")
      .Field("onHappened", &GameEventRaiser::onHappened)
      .Operation("Raise", &GameEventRaiser::Raise);
  // This and the next three name no base, because their classes derive directly from
  // Engine::Component and not from EventRaiser.
  RegisterComponent<CreatedRaiser>("CreatedRaiser")
      .Summary("Runs onHappened once, when the component is created (Awake).")
      .Field("onHappened", &CreatedRaiser::onHappened);
  RegisterComponent<EnabledRaiser>("EnabledRaiser")
      .Summary("Runs onHappened each time the component is enabled.")
      .Field("onHappened", &EnabledRaiser::onHappened);
  RegisterComponent<DisabledRaiser>("DisabledRaiser")
      .Summary("Runs onHappened each time the component is disabled.")
      .Field("onHappened", &DisabledRaiser::onHappened);
  RegisterComponent<StartRaiser>("StartRaiser")
      .Summary("Runs onHappened once, before the component's first frame (Start).")
      .Field("onHappened", &StartRaiser::onHappened);
  // OnTapped is exposed rather than OnTap because it needs no Tap argument, so a response list can
  // call it directly.
  RegisterComponent<OnClick>("OnClick")
      .Summary("Runs onClicked each time the object is tapped (OnTapped).")
      .Field("onClicked", &OnClick::onClicked)
      .Operation("OnTapped", &OnClick::OnTapped);
  RegisterComponent<SceneLoaded>("SceneLoaded")
      .Base("EventRaiser")
      .Summary(
          "While enabled, runs onHappened with the scene and the mode each time a scene is loaded additively; "
          "single loads are ignored.")
      .Field("onHappened", &SceneLoaded::onHappened);
  // StartAfter lives in the top-level Game::Utilities namespace, while the Destroy components
  // below come from BraskFramework::Game::Utilities.
  RegisterComponent<StartAfter>("StartAfter")
      .Summary(
          "Before its first frame starts a timer of delay seconds of game time (the next frame at the earliest) "
          "and runs delayedResponse when it fires, even if disabled meanwhile; not once destroyed.")
      .Field("delay", &StartAfter::delay)
      .Field("delayedResponse", &StartAfter::delayedResponse);
  RegisterComponent<DestroyAfter>("DestroyAfter")
      .Summary("Before its first frame has its own scene object destroyed delay seconds of game time later.")
      .Field("delay", &DestroyAfter::delay);
  // The reference is resolved when Destroy runs, so a target changed before the call is the one
  // that counts.
  RegisterComponent<DestroyComponent>("DestroyComponent")
      .Summary("Destroy() has componentToDestroy destroyed at the end of the frame.")
      .Field("componentToDestroy", &DestroyComponent::componentToDestroy)
      .Operation("Destroy", &DestroyComponent::Destroy);
  RegisterComponent<DestroySceneObject>("DestroySceneObject")
      .Summary("Destroy() has its own scene object destroyed at the end of the frame.")
      .Operation("Destroy", &DestroySceneObject::Destroy);
  // The two contact bases are registered without fields or operations. The template lists those on
  // each concrete raiser instead, so a member added to a base class has to be added there to be
  // reachable by name.
  RegisterComponent<TriggerEventRaiser>("TriggerEventRaiser")
      .Base("EventRaiser")
      .Summary("The common base of TriggerEnter, TriggerStay and TriggerExit.");
  RegisterComponent<CollisionEventRaiser>("CollisionEventRaiser")
      .Base("EventRaiser")
      .Summary("The common base of CollisionEnter, CollisionStay and CollisionExit.");
  // The leading space joins this tail to a differing head: "Each entering" gives "Each entering
  // collider of an object tagged...". The joined string is a temporary that lives until the end of
  // its registration statement, so anything that keeps the text longer needs its own copy.
  constexpr const char* accepted =
      " collider of an object tagged `tag`, while isEnable: logs one line and runs onHappened with it startDuration "
      "seconds of game time later (the next frame at the earliest).";
  RegisterContactRaiser<TriggerEnter>("TriggerEnter", "TriggerEventRaiser",
                                      (std::string("Each entering") + accepted).c_str());
  RegisterContactRaiser<TriggerStay>("TriggerStay", "TriggerEventRaiser",
                                     (std::string("Each physics step, each staying") + accepted).c_str());
  RegisterContactRaiser<TriggerExit>("TriggerExit", "TriggerEventRaiser",
                                     (std::string("Each leaving") + accepted).c_str());
  constexpr const char* collided =
      " collision with an object tagged `tag`, while isEnable: logs one line and runs onHappened with the collision "
      "startDuration seconds of game time later (the next frame at the earliest).";
  RegisterContactRaiser<CollisionEnter>("CollisionEnter", "CollisionEventRaiser",
                                        (std::string("Each beginning") + collided).c_str());
  RegisterContactRaiser<CollisionStay>("CollisionStay", "CollisionEventRaiser",
                                       (std::string("Each physics step, each continuing") + collided).c_str());
  RegisterContactRaiser<CollisionExit>("CollisionExit", "CollisionEventRaiser",
                                       (std::string("Each ending") + collided).c_str());
  // The two operations differ in what they honour. OnEventRaised counts as a raise, so it respects
  // the threshold, the delay and raiseOnce. RaiseChosenResponse draws and runs a response at once,
  // past all three. With eventCountToTrigger 3, two calls to OnEventRaised only count and the
  // third starts the timer.
  RegisterComponent<RandomGameEventProxy>("RandomGameEventProxy")
      .Summary(
          "While enabled, each raise of gameEvent (from the eventCountToTrigger-th on) runs one randomly drawn "
          "response of onGameEventTriggered delay seconds later; raiseOnce: only the first, then the object goes.")
      .Field("delay", &RandomGameEventProxy::delay)
      .Field("eventCountToTrigger", &RandomGameEventProxy::eventCountToTrigger)
      .Field("raiseOnce", &RandomGameEventProxy::raiseOnce)
      .Field("gameEvent", &RandomGameEventProxy::gameEvent)
      .Required()
      .Field("onGameEventTriggered", &RandomGameEventProxy::onGameEventTriggered)
      .Operation("OnEventRaised", &RandomGameEventProxy::OnEventRaised)
      .Operation("RaiseChosenResponse", &RandomGameEventProxy::RaiseChosenResponse);
  // This class comes from the top-level EventRaisers namespace, not the one inside BraskFramework.
  // Calling OnEventRaised by name acts like a raise of gameEvent, including the destruction of the
  // object when raiseOnce is set.
  RegisterComponent<RandomTextEventRaiser>("RandomTextEventRaiser")
      .Summary(
          "While enabled, each raise of gameEvent shows one randomly drawn text of randomTexts in each label "
          "that is set; raiseOnce: only the first, then the object goes.")
      .Field("randomTexts", &RandomTextEventRaiser::randomTexts)
      .Field("richTextField", &RandomTextEventRaiser::richTextField)
      .Field("uiTextField", &RandomTextEventRaiser::uiTextField)
      .Field("raiseOnce", &RandomTextEventRaiser::raiseOnce)
      .Field("gameEvent", &RandomTextEventRaiser::gameEvent)
      .Required()
      .Operation("OnEventRaised", &RandomTextEventRaiser::OnEventRaised)
      .Validate([](const RandomTextEventRaiser& raiser, Engine::ValidationContext& context) {
        // At run time an empty list just skips the draw and leaves the labels as they are, so the
        // omission is reported here. The checks do not return early, and a missing text list does
        // not keep the label checks from running.
        if (raiser.randomTexts.empty()) {
          context.ErrorAt("/randomTexts", "expected at least one text to choose from, found none");
        }
        CheckLabel(raiser.richTextField, "richTextField", context);
        CheckLabel(raiser.uiTextField, "uiTextField", context);
      });
});

}  // namespace
