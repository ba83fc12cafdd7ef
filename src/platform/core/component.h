#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/component_host.h"
#include "platform/core/object.h"

namespace Engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class CopyMap;

namespace Detail {
void DestroyComponentNow(Component& component);
void DestroyTreeNow(SceneObject& root);
}  // namespace Detail

// Behaviour attached to a scene object; owned by it and destroyed with it.
//
// Lifecycle, per component: Awake the first time its object is active in a loaded scene (even
// when the component itself is disabled); OnEnable each time it becomes enabled and active;
// Start once, in the frame loop's start step, before its first Update; then FixedUpdate, Update
// and LateUpdate while enabled and active; OnDisable when that ends; OnDestroy at destruction if
// Awake ran. Trigger and collision hooks are called by the physics step.
class Component : public Object {
public:
  Component();
  ~Component() override;

  SceneObject& GetSceneObject() const { return *_owner; }
  // Whether the component is on an object yet; one made on its own (a sample, a test) is not.
  bool IsAttached() const { return _owner != nullptr; }
  Transform& GetTransform() const;

  // The component's own switch; it runs only while this is on and its object is active.
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  // OnEnable has run and OnDisable has not.
  bool IsActiveAndEnabled() const { return _live; }
  bool HasStarted() const { return _started; }

  template <class T>
  T* GetComponent() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults note that the type does nothing there; the runtime stops calling a component
  // that does nothing in all three (an override need not call them).
  virtual void Update() { _defaultUpdates |= 1u; }
  virtual void FixedUpdate() { _defaultUpdates |= 2u; }
  virtual void LateUpdate() { _defaultUpdates |= 4u; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Contact messages. The physics world delivers each to every live component of the objects
  // involved; the defaults note that the type ignores the message, so the world skips it from
  // then on (an override need not call them).
  virtual void OnTriggerEnter(Collider& /*other*/) { Ignores(ContactMessage::TriggerEnter); }
  virtual void OnTriggerStay(Collider& /*other*/) { Ignores(ContactMessage::TriggerStay); }
  virtual void OnTriggerExit(Collider& /*other*/) { Ignores(ContactMessage::TriggerExit); }
  virtual void OnCollisionEnter(const Collision& /*collision*/) { Ignores(ContactMessage::CollisionEnter); }
  virtual void OnCollisionStay(const Collision& /*collision*/) { Ignores(ContactMessage::CollisionStay); }
  virtual void OnCollisionExit(const Collision& /*collision*/) { Ignores(ContactMessage::CollisionExit); }
  enum class ContactMessage : std::uint8_t {
    TriggerEnter = 1,
    TriggerStay = 2,
    TriggerExit = 4,
    CollisionEnter = 8,
    CollisionStay = 16,
    CollisionExit = 32
  };
  // Whether a delivery of this message is known to do nothing.
  bool IgnoresMessage(ContactMessage message) const { return (_ignoredMessages & static_cast<std::uint8_t>(message)) != 0; }

  // A copy of this component's authored state for a copied object tree, or none when the type
  // cannot be copied. Derive through Cloneable<T> to get it from the copy constructor.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }
  // Called on each copy after a whole tree was copied: point references into the original tree
  // at the matching objects of the copy.
  virtual void RemapReferences(const CopyMap& /*map*/) {}
  // Copies `other` (a component of the same type) into this one in place, as Clone would copy
  // it, reusing this one's storage; for copies that are made once and refreshed later. False
  // when the type does not do this (types copied through their registered fields get it there).
  virtual bool CopyStateFrom(const Component& /*other*/) { return false; }

protected:
  // Copies the enabled switch; the copy has its own identity and no owner yet.
  Component(const Component& other);

private:
  // The object that owns the component; the host that runs it; immediate destruction.
  friend class SceneObject;
  friend class ComponentHost;
  friend void Detail::DestroyComponentNow(Component& component);
  friend void Detail::DestroyTreeNow(SceneObject& root);

  // Brings OnEnable/OnDisable (and a first Awake) in line with the owner's state.
  void RefreshState();

  // The host, when there is one, is that of the owner's scene.
  ComponentHost* Host() const;

  // Packed, as every scene object carries a component (its transform) and most carry several.
  SceneObject* _owner = nullptr;
  std::int32_t _updateIndex = -1;  // the host's
  bool _enabled : 1 = true;
  bool _awoken : 1 = false;
  bool _started : 1 = false;
  bool _live : 1 = false;
  bool _destroying : 1 = false;
  bool _pendingStart : 1 = false;  // the host's
  std::uint8_t _ignoredMessages = 0;  // ContactMessage bits whose handler is the default

  void Ignores(ContactMessage message) { _ignoredMessages |= static_cast<std::uint8_t>(message); }
  std::uint8_t _defaultUpdates = 0;   // Update, FixedUpdate, LateUpdate bits run as the default
};

// Gives a component type its Clone from the copy constructor.
template <class Derived, class Base = Component>
class Cloneable : public Base {
public:
  using Base::Base;
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace Engine
