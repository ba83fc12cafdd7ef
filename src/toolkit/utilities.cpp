#include "toolkit/utilities.h"

#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/rx/sources.h"

namespace Game::Utilities {

void StartAfter::Start() {
  // Not tied to the object's lifetime, so disabling does not cancel it; the reference check
  // drops the delivery once the component is gone.
  Engine::Rx::Timer(delay).Subscribe([self = Engine::Ref<StartAfter>(this)](const Engine::Rx::Unit&) {
    if (StartAfter* component = self.Get()) component->delayedResponse.Invoke();
  });
}

}  // namespace Game::Utilities

namespace BraskFramework::Game::Utilities {

void DestroyAfter::Start() { Engine::Destroy(GetSceneObject(), delay); }

void DestroyComponent::Destroy() { Engine::Destroy(componentToDestroy.Get()); }

void DestroySceneObject::Destroy() { Engine::Destroy(GetSceneObject()); }

}  // namespace BraskFramework::Game::Utilities
