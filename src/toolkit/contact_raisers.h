#pragma once

#include <string>

#include "platform/core/callback.h"
#include "platform/core/math.h"
#include "platform/core/response_list.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "toolkit/event_raisers.h"

namespace BraskFramework::EventRaisers::TriggerEventRaisers {

// Runs its responses with the other collider when a collider whose object carries `tag` enters,
// stays in (each physics step) or leaves its object's trigger volume, while isEnable is on. Each
// accepted contact writes one info line to the log and is delivered startDuration seconds of game
// time later (the next frame at the earliest), whatever happens to the switch meanwhile; a
// delivery whose raiser or collider has gone by then is dropped.
class TriggerEventRaiser : public EventRaiser {
public:
  using Event = Engine::ResponseList<Engine::Collider&>;

  void EnableEvent() { isEnable = true; }
  void DisableEvent() { isEnable = false; }
  void RaiseIfTagMatches(Engine::Collider& other);
  // The debug marker's colour: green while accepting contacts, red otherwise.
  Engine::Color GetColor() const;
  void AddListener(Engine::Callback<Engine::Collider&> callback) { onHappened.AddListener(std::move(callback)); }
  void RemoveListener(const Engine::Callback<Engine::Collider&>& callback) { onHappened.RemoveListener(callback); }

  bool isEnable = true;
  float startDuration = 0.0f;  // seconds of game time
  Event onHappened;
  std::string tag = "Untagged";

protected:
  // The class name with its namespace, as the log line names it.
  virtual const char* FullName() const = 0;
};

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

// The same for solid contacts of its object's body: the responses get the collision record, and
// the tag compared is that of the collision's other object. A delivery whose raiser or other
// object has gone by then is dropped.
class CollisionEventRaiser : public EventRaiser {
public:
  using Event = Engine::ResponseList<const Engine::Collision&>;

  void EnableEvent() { isEnable = true; }
  void DisableEvent() { isEnable = false; }
  void RaiseIfTagMatches(const Engine::Collision& collision);
  Engine::Color GetColor() const;

  bool isEnable = true;
  float startDuration = 0.0f;  // seconds of game time
  Event onHappened;
  std::string tag = "Untagged";

protected:
  virtual const char* FullName() const = 0;
};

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
