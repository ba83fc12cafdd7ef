/*
 * Turns the physics callbacks of a component into lines of text that a test can compare. Trigger
 * and collision callbacks all end in one Record overload, which appends to a list owned by the
 * test and then runs the test's hook. Several recorders can share one list, which then shows the
 * order of delivery across objects.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"

namespace TestSupport {

// Writes every trigger and collision event it receives as "Receiver.Event:Other" and can run a
// test's action inside a handler.
class ContactRecorder final : public Engine::Component {
public:
  // Only the address is kept, so the list has to outlive the recorder.
  explicit ContactRecorder(std::vector<std::string>& lines) : _lines(&lines) {}

  std::function<void(const std::string& event, Engine::Collider& other)> onEvent;
  Engine::Collision lastCollision;

  void OnTriggerEnter(Engine::Collider& other) override { Record("TriggerEnter", other); }
  void OnTriggerStay(Engine::Collider& other) override { Record("TriggerStay", other); }
  void OnTriggerExit(Engine::Collider& other) override { Record("TriggerExit", other); }
  void OnCollisionEnter(const Engine::Collision& collision) override { Record("CollisionEnter", collision); }
  void OnCollisionStay(const Engine::Collision& collision) override { Record("CollisionStay", collision); }
  void OnCollisionExit(const Engine::Collision& collision) override { Record("CollisionExit", collision); }

private:
  void Record(const std::string& event, const Engine::Collision& collision) {
    // Stored before the hook runs, so a handler can read the full record of the event it is
    // handling.
    lastCollision = collision;
    Record(event, *collision.collider);
  }
  void Record(const std::string& event, Engine::Collider& other) {
    // The line is written before the hook, which may destroy or reparent either object.
    _lines->push_back(GetSceneObject().Name() + "." + event + ":" + other.GetSceneObject().Name());
    if (onEvent) onEvent(event, other);
  }

  std::vector<std::string>* _lines;
};

}  // namespace TestSupport
