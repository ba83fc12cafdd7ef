#include "platform/core/component.h"

#include "platform/core/scene_object.h"

namespace Engine {

Component::Component() = default;

Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() {
  if (_host) _host->ComponentStoppedLive(*this);
}

ComponentMarks& ComponentHost::MarksOf(Component& component) { return component._marks; }

void ComponentHost::RunStart(Component& component) {
  component._started = true;
  component.Start();
}

Transform& Component::GetTransform() const { return _owner->GetTransform(); }

void Component::SetEnabled(bool enabled) {
  if (_enabled == enabled) return;
  _enabled = enabled;
  RefreshState();
}

void Component::RefreshState() {
  const bool ownerLive = _owner && _owner->IsLive() && !_destroying;
  if (ownerLive && !_awoken) {
    _awoken = true;
    Awake();
  }
  // Awake may have switched the component or its object off; look again.
  const bool shouldBeLive = _awoken && _enabled && !_destroying && _owner && _owner->IsLive();
  if (shouldBeLive && !_live) {
    _live = true;
    _host = _owner->Host();
    if (_host) _host->ComponentBecameLive(*this);
    OnEnable();
  } else if (!shouldBeLive && _live) {
    _live = false;
    if (_host) _host->ComponentStoppedLive(*this);
    _host = nullptr;
    OnDisable();
  }
}

void Detail::DestroyComponentNow(Component& component) {
  if (component._destroying) return;
  component._destroying = true;
  component.RefreshState();
  if (component._awoken) component.OnDestroy();
  if (SceneObject* owner = component._owner) owner->DropComponent(component);
}

}  // namespace Engine
