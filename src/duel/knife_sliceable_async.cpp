#include "duel/knife_sliceable_async.h"

#include "duel/card.h"
#include "platform/assets/type_builder.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/rx/scheduler.h"
#include "platform/slicing/plane.h"

void KnifeSliceableAsync::Start() {
  Engine::ISliceable* found = GetSceneObject().GetComponentInParent<Engine::ISliceable>();
  if (auto* component = dynamic_cast<Engine::Component*>(found)) _sliceableAsync = *component;
}

void KnifeSliceableAsync::OnTriggerEnter(Engine::Collider& other) {
  Engine::SceneObject& entering = other.GetSceneObject();
  if (!entering.CompareTag("Slicer")) return;
  const Card* card = entering.GetComponentInParent<Card>();
  if (isBaseObject || !card || !card->Knife()) return;
  Slice(*card->Knife());
}

void KnifeSliceableAsync::Slice(Engine::Ref<Engine::Knife> cutter) {
  const Engine::Ref<KnifeSliceableAsync> self(*this);
  GetSceneObject().BindToLifetime(Engine::Rx::Scheduler::Current().Schedule(0.0, [self, cutter] {
    KnifeSliceableAsync* part = self.Get();
    const Engine::Knife* blade = cutter.Get();
    if (part && blade) part->SliceNow(*blade);
  }));
}

void KnifeSliceableAsync::SliceNow(const Engine::Knife& cutter) {
  const Engine::Vector3 point = GetCollisionPoint(cutter);
  const Engine::Vector3 normal = glm::cross(Engine::Axis::Forward, cutter.BladeDirection());
  auto* sliceable = dynamic_cast<Engine::ISliceable*>(_sliceableAsync.Get());
  if (!sliceable) return;
  sliceable->Slice(Engine::Plane::FromPointNormal(point, normal), cutter.SliceID(), nullptr);
}

Engine::Vector3 KnifeSliceableAsync::GetCollisionPoint(const Engine::Knife& cutter) const {
  const Engine::Vector3 origin = cutter.Origin();
  const Engine::Vector3 part = GetTransform().Position();
  return origin + Engine::Axis::Up * glm::dot(part - origin, Engine::Axis::Up);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<KnifeSliceableAsync>("KnifeSliceableAsync")
      .Summary(
          "A target part: a card's \"Slicer\" collider entering it asks, one frame later, for a cut through the "
          "card's knife at the part's height (normal: forward x blade direction). A base part (isBaseObject) is "
          "never cut; cards stick in it.")
      .Field("gameManager", &KnifeSliceableAsync::gameManager)
      .Field("isBaseObject", &KnifeSliceableAsync::isBaseObject)
      .Field("knife", &KnifeSliceableAsync::knife);
});

}  // namespace
