/*
 * Invokes onHappened a delay after a trigger or collision contact with an object of the chosen
 * tag. One template body serves both contact kinds; ContactPayload supplies the log name, the
 * other object, a form of the contact that can be kept until the timer fires, and a test that it
 * still exists then. The enabled switch and tag are tested only at the time of contact.
 */
#include "toolkit/contact_raisers.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/rx/sources.h"

namespace BraskFramework::EventRaisers {
namespace {

Engine::Color MarkerColor(bool enabled) {
  return enabled ? Engine::Color{0.0f, 1.0f, 0.0f, 1.0f} : Engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

// Keeps a Ref, not the bare reference, so a collider destroyed during the delay comes back from
// Present as null.
template <>
struct ContactPayload<Engine::Collider&> {
  static constexpr const char* kRaiser = "TriggerEventRaiser";
  static const Engine::SceneObject* Other(const Engine::Collider& other) { return &other.GetSceneObject(); }
  static Engine::Ref<Engine::Collider> Hold(Engine::Collider& other) { return Engine::Ref<Engine::Collider>(&other); }
  static Engine::Collider* Present(const Engine::Ref<Engine::Collider>& held) { return held.Get(); }
};

// Copies the collision so that the delayed call does not depend on the caller's object; the copy
// counts as present only while its gameObject does.
template <>
struct ContactPayload<const Engine::Collision&> {
  static constexpr const char* kRaiser = "CollisionEventRaiser";
  static const Engine::SceneObject* Other(const Engine::Collision& collision) { return collision.gameObject.Get(); }
  static Engine::Collision Hold(const Engine::Collision& collision) { return collision; }
  static const Engine::Collision* Present(const Engine::Collision& held) { return held.gameObject ? &held : nullptr; }
};

// Each matching contact starts its own timer, so two contacts within one delay give two raises.
template <class Contact>
void ContactRaiser<Contact>::RaiseIfTagMatches(Contact contact) {
  using Payload = ContactPayload<Contact>;
  if (!isEnable) return;
  const Engine::SceneObject* other = Payload::Other(contact);
  if (!other || !other->CompareTag(tag)) return;
  Engine::Log::Info(std::string("[") + Payload::kRaiser + "]: " + FullName(), &GetSceneObject());
  // Not tied to the object's lifetime: a delivery once scheduled is not cancelled by switching the
  // raiser off; the references drop it once the raiser or the contact is gone.
  Engine::Rx::Timer(startDuration)
      .Subscribe([self = Engine::Ref<ContactRaiser>(this), held = Payload::Hold(contact)](const Engine::Rx::Unit&) {
        ContactRaiser* raiser = self.Get();
        auto* present = Payload::Present(held);
        if (raiser && present) raiser->onHappened.Invoke(*present);
      });
}

template <class Contact>
Engine::Color ContactRaiser<Contact>::GetColor() const {
  return MarkerColor(isEnable);
}

// The template body is defined in this file, so these instantiations provide the code other files
// link to; they must follow the ContactPayload specializations.
template class ContactRaiser<Engine::Collider&>;
template class ContactRaiser<const Engine::Collision&>;

}  // namespace BraskFramework::EventRaisers
