#pragma once

#include <string>

#include "platform/core/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/runtime_fixture.h"

namespace TestSupport {

// A runtime with one scene and one fixed step per frame, and short ways to put bodies in it.
class PhysicsTest : public RuntimeTest {
protected:
  static constexpr float Step = static_cast<float>(Engine::HeadlessDriver::DefaultStep);

  Engine::SceneObject& Object(const std::string& name, const Engine::Vector3& position = Engine::Vector3(0.0f)) {
    Engine::SceneObject& object = scene.CreateObject(name);
    object.GetTransform().SetPosition(position);
    return object;
  }
  Engine::BoxCollider& Box(Engine::SceneObject& object, const Engine::Vector3& size = Engine::Vector3(1.0f),
                           bool trigger = false) {
    auto& box = object.AddComponent<Engine::BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  Engine::Rigidbody& Body(Engine::SceneObject& object, bool kinematic = false, bool gravity = true) {
    auto& body = object.AddComponent<Engine::Rigidbody>();
    body.isKinematic = kinematic;
    body.useGravity = gravity;
    return body;
  }
  // A dynamic body with a unit box, no gravity and no drag, so only what a test does moves it.
  Engine::Rigidbody& FloatingBox(const std::string& name, const Engine::Vector3& position, float mass = 1.0f) {
    Engine::SceneObject& object = Object(name, position);
    Box(object);
    Engine::Rigidbody& body = Body(object, false, false);
    body.mass = mass;
    body.angularDrag = 0.0f;
    return body;
  }
  // A static floor whose top is at y = 0.
  Engine::SceneObject& Floor(const Engine::Vector3& size = Engine::Vector3(40.0f, 1.0f, 40.0f)) {
    Engine::SceneObject& floor = Object("Floor", Engine::Vector3(0.0f, -size.y * 0.5f, 0.0f));
    Box(floor, size);
    return floor;
  }
};

}  // namespace TestSupport
