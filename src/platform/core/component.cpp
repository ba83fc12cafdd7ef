#include "platform/core/component.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"

namespace Engine {

Component::Component() = default;

Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() {
  if (Runtime::Exists()) Runtime::Current().ForgetComponent(*this);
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
    if (Runtime::Exists()) Runtime::Current().ComponentBecameLive(*this);
    OnEnable();
  } else if (!shouldBeLive && _live) {
    _live = false;
    if (Runtime::Exists()) Runtime::Current().ComponentStoppedLive(*this);
    OnDisable();
  }
}

}  // namespace Engine
