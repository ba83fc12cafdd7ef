#pragma once

#include <cstdint>

namespace Engine {

class Component;

// The narrow way between components and the runtime that runs them. The runtime implements it
// and hands it to its scene manager, which hands it to every scene it makes; a component finds
// it through its object's scene, never through a global. Only components call it, and only a
// host reaches its own marks on a component and the component's Start.
class ComponentHost {
protected:
  ComponentHost() = default;
  virtual ~ComponentHost() = default;
  ComponentHost(const ComponentHost&) = delete;
  ComponentHost& operator=(const ComponentHost&) = delete;

  // The component became enabled and active: it starts in the next start step, then updates.
  virtual void ComponentBecameLive(Component& component) = 0;
  // It no longer runs: disabled, deactivated, being destroyed, or freed while listed.
  virtual void ComponentStoppedLive(Component& component) = 0;

  // What the host keeps on each component: its place in the update list (-1 for none) and
  // whether it waits in the start list.
  static std::int32_t& UpdateIndexOf(Component& component);
  static bool IsPendingStart(const Component& component);
  static void SetPendingStart(Component& component, bool pending);
  // Whether Update, FixedUpdate and LateUpdate of the component's type have all been seen to do
  // nothing, so the update passes may leave it out.
  static bool UpdatesDoNothing(const Component& component);
  // Marks the component started and runs its Start.
  static void RunStart(Component& component);

private:
  friend class Component;
};

}  // namespace Engine
