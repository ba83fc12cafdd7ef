#pragma once

#include <string>
#include <utility>

#include "platform/core/callback.h"
#include "platform/core/math.h"
#include "platform/core/response_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "toolkit/event_raisers.h"

namespace BraskFramework::EventRaisers {

// What a contact raiser needs of its payload: the other object to compare the tag with, and a
// hold on the contact that finds out whether it is still there when it is delivered.
template <class Contact>
struct ContactPayload;

// Runs its responses with the contact when one whose other object carries `tag` begins, goes on
// (each physics step) or ends, while isEnable is on. Each accepted contact writes one info line to
// the log and is delivered startDuration seconds of game time later (the next frame at the
// earliest), whatever happens to the switch meanwhile; a delivery whose raiser or contact has gone
// by then is dropped. `Contact` is the payload: the other collider of a trigger volume, or the
// collision record of a solid contact.
template <class Contact>
class ContactRaiser : public EventRaiser {
public:
  using Event = Engine::ResponseList<Contact>;

  void EnableEvent() { isEnable = true; }
  void DisableEvent() { isEnable = false; }
  void RaiseIfTagMatches(Contact contact);
  // The debug marker's colour: green while accepting contacts, red otherwise.
  Engine::Color GetColor() const;
  void AddListener(Engine::Callback<Contact> callback) { onHappened.AddListener(std::move(callback)); }
  void RemoveListener(const Engine::Callback<Contact>& callback) { onHappened.RemoveListener(callback); }

  bool isEnable = true;
  float startDuration = 0.0f;  // seconds of game time
  Event onHappened;
  std::string tag = "Untagged";

protected:
  // The class name with its namespace, as the log line names it.
  virtual const char* FullName() const = 0;
};

}  // namespace BraskFramework::EventRaisers

namespace BraskFramework::EventRaisers::TriggerEventRaisers {

// Contacts with the object's trigger volume: the responses get the other collider.
using TriggerEventRaiser = ContactRaiser<Engine::Collider&>;

class TriggerEnter final : public TriggerEventRaiser {
public:
  void OnTriggerEnter(Engine::Collider& other) override { RaiseIfTagMatches(other); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.TriggerEventRaisers.TriggerEnter"; }
};

class TriggerStay final : public TriggerEventRaiser {
public:
  void OnTriggerStay(Engine::Collider& other) override { RaiseIfTagMatches(other); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.TriggerEventRaisers.TriggerStay"; }
};

class TriggerExit final : public TriggerEventRaiser {
public:
  void OnTriggerExit(Engine::Collider& other) override { RaiseIfTagMatches(other); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.TriggerEventRaisers.TriggerExit"; }
};

}  // namespace BraskFramework::EventRaisers::TriggerEventRaisers

namespace BraskFramework::EventRaisers::CollisionEventRaisers {

// Solid contacts of the object's body: the responses get the collision record, and the tag
// compared is that of the collision's other object.
using CollisionEventRaiser = ContactRaiser<const Engine::Collision&>;

class CollisionEnter final : public CollisionEventRaiser {
public:
  void OnCollisionEnter(const Engine::Collision& collision) override { RaiseIfTagMatches(collision); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.CollisionEventRaisers.CollisionEnter"; }
};

class CollisionStay final : public CollisionEventRaiser {
public:
  void OnCollisionStay(const Engine::Collision& collision) override { RaiseIfTagMatches(collision); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.CollisionEventRaisers.CollisionStay"; }
};

class CollisionExit final : public CollisionEventRaiser {
public:
  void OnCollisionExit(const Engine::Collision& collision) override { RaiseIfTagMatches(collision); }

protected:
  const char* FullName() const override { return "BraskFramework.EventRaisers.CollisionEventRaisers.CollisionExit"; }
};

}  // namespace BraskFramework::EventRaisers::CollisionEventRaisers
