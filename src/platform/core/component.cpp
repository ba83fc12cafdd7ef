/*
 * Moves a component through its lifecycle. SetEnabled and destruction both go through
 * RefreshState, which compares the state the component should have with _live, tells the host,
 * then runs the hook. Flags change before the hooks run, so a hook that re-enters sees the new
 * state.
 */
#include "platform/core/component.h"

#include "platform/core/scene_object.h"

namespace Engine {

Component::Component() = default;

Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() {
  // Freed while still running (its scene went without unloading): out of the host's lists.
  if (_live) {
    if (ComponentHost* host = Host()) host->ComponentStoppedLive(*this);
  }
}

ComponentHost* Component::Host() const { return _owner ? _owner->Host() : nullptr; }

std::int32_t& ComponentHost::UpdateIndexOf(Component& component) { return component._updateIndex; }

bool ComponentHost::IsPendingStart(const Component& component) { return component._pendingStart; }

void ComponentHost::SetPendingStart(Component& component, bool pending) { component._pendingStart = pending; }

// 7 is 1 | 2 | 4: the default Update, FixedUpdate and LateUpdate have each run at least once.
bool ComponentHost::UpdatesDoNothing(const Component& component) { return component._defaultUpdates == 7u; }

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
    // Set first, so SetEnabled called inside Awake cannot run Awake again.
    _awoken = true;
    Awake();
  }
  // Awake may have switched the component or its object off; look again.
  const bool shouldBeLive = _awoken && _enabled && !_destroying && _owner && _owner->IsLive();
  if (shouldBeLive && !_live) {
    _live = true;
    if (ComponentHost* host = Host()) host->ComponentBecameLive(*this);
    OnEnable();
  } else if (!shouldBeLive && _live) {
    _live = false;
    if (ComponentHost* host = Host()) host->ComponentStoppedLive(*this);
    OnDisable();
  }
}

void Detail::DestroyComponentNow(Component& component) {
  if (component._destroying) return;
  // Forces shouldBeLive to false, so RefreshState runs OnDisable on a live component before
  // OnDestroy, and blocks a first Awake.
  component._destroying = true;
  component.RefreshState();
  if (component._awoken) component.OnDestroy();
  // Last, as the owner may free the component here.
  if (SceneObject* owner = component._owner) owner->DropComponent(component);
}

}  // namespace Engine
