#include "toolkit/contact_raisers.h"

#include <string>

#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/rx/sources.h"

namespace BraskFramework::EventRaisers {
namespace {

Engine::Color MarkerColor(bool enabled) {
  return enabled ? Engine::Color{0.0f, 1.0f, 0.0f, 1.0f} : Engine::Color{1.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace

namespace TriggerEventRaisers {

void TriggerEventRaiser::RaiseIfTagMatches(Engine::Collider& other) {
  if (!isEnable) return;
  if (!other.GetSceneObject().CompareTag(tag)) return;
  Engine::Log::Info(std::string("[TriggerEventRaiser]: ") + FullName(), &GetSceneObject());
  // Not tied to the object's lifetime: a delivery once scheduled is not cancelled by switching the
  // raiser off; the references drop it once the raiser or the collider is gone.
  Engine::Rx::Timer(startDuration)
      .Subscribe([self = Engine::Ref<TriggerEventRaiser>(this), collider = Engine::Ref<Engine::Collider>(&other)](
                     const Engine::Rx::Unit&) {
        TriggerEventRaiser* raiser = self.Get();
        Engine::Collider* contact = collider.Get();
        if (raiser && contact) raiser->onHappened.Invoke(*contact);
      });
}

Engine::Color TriggerEventRaiser::GetColor() const { return MarkerColor(isEnable); }

}  // namespace TriggerEventRaisers

namespace CollisionEventRaisers {

void CollisionEventRaiser::RaiseIfTagMatches(const Engine::Collision& collision) {
  if (!isEnable) return;
  const Engine::SceneObject* other = collision.gameObject.Get();
  if (!other || !other->CompareTag(tag)) return;
  Engine::Log::Info(std::string("[CollisionEventRaiser]: ") + FullName(), &GetSceneObject());
  Engine::Rx::Timer(startDuration)
      .Subscribe([self = Engine::Ref<CollisionEventRaiser>(this), record = collision](const Engine::Rx::Unit&) {
        CollisionEventRaiser* raiser = self.Get();
        if (raiser && record.gameObject) raiser->onHappened.Invoke(record);
      });
}

Engine::Color CollisionEventRaiser::GetColor() const { return MarkerColor(isEnable); }

}  // namespace CollisionEventRaisers

}  // namespace BraskFramework::EventRaisers
