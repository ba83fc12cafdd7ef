/*
 * Turns a card's blade entering a target part into a cut request. OnTriggerEnter picks the blade,
 * Slice stores it and schedules SliceWaiting, which takes one blade per call and passes it to
 * SliceNow for the plane and the request. Waiting blades sit in a ring of four with an overflow
 * list behind it, and leave in the order they came.
 */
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
  // The reference is to the component behind the interface, and SliceNow casts it back. If nothing
  // sliceable is found it stays empty and SliceNow asks for no cut.
  if (auto* component = dynamic_cast<Engine::Component*>(found)) _sliceableAsync = *component;
  // Cards that stick in a base part become its children: room for a level's worth of them, so
  // a scoring hit does not grow its list.
  constexpr std::size_t kStuckCardsRoom = 8;
  if (isBaseObject) GetSceneObject().ReserveChildren(GetSceneObject().ChildCount() + kStuckCardsRoom);
}

void KnifeSliceableAsync::OnTriggerEnter(Engine::Collider& other) {
  Engine::SceneObject& entering = other.GetSceneObject();
  if (!entering.CompareTag("Slicer")) return;
  const Card* card = entering.GetComponentInParent<Card>();
  if (isBaseObject || !card || !card->Knife()) return;
  Slice(*card->Knife());
}

void KnifeSliceableAsync::Slice(Engine::Ref<Engine::Knife> cutter) {
  // The blade waits here and a scheduled call, which goes with this part, takes it: a hit
  // allocates nothing.
  if (_waitingCutters < _cutters.size() && _moreCutters.empty()) {
    // The slot after the last waiting blade, wrapping round: with the oldest at 3 and two waiting,
    // (3 + 2) % 4 = 1.
    _cutters[(_firstCutter + _waitingCutters) % _cutters.size()] = std::move(cutter);
    ++_waitingCutters;
  } else {
    _moreCutters.push_back(std::move(cutter));
  }
  // One call per stored blade, because SliceWaiting takes just one; a blade without its own call
  // would be left waiting.
  Engine::Rx::Scheduler::Current().Schedule(0.0, *this, &SliceWaiting, 0);
}

void KnifeSliceableAsync::SliceWaiting(Engine::Object& owner, std::uint32_t) {
  auto& part = static_cast<KnifeSliceableAsync&>(owner);
  // Calls of one delay come in the order they were scheduled, so this one's blade is the oldest.
  if (part._waitingCutters == 0) return;
  const Engine::Ref<Engine::Knife> cutter = std::move(part._cutters[part._firstCutter]);
  part._firstCutter = (part._firstCutter + 1) % part._cutters.size();
  --part._waitingCutters;
  if (!part._moreCutters.empty()) {
    // The slot just freed is now the ring's tail: with the oldest at 0 and four waiting, the
    // oldest becomes 1 and (1 + 3) % 4 = 0 takes the list's first blade.
    part._cutters[(part._firstCutter + part._waitingCutters) % part._cutters.size()] = std::move(part._moreCutters.front());
    ++part._waitingCutters;
    part._moreCutters.erase(part._moreCutters.begin());
  }
  // The knife may have been destroyed since the hit; its slot is already released, so only its own
  // cut is dropped.
  if (const Engine::Knife* blade = cutter.Get()) part.SliceNow(*blade);
}

void KnifeSliceableAsync::SliceNow(const Engine::Knife& cutter) {
  const Engine::Vector3 point = GetCollisionPoint(cutter);
  // Perpendicular to both vectors, so the cut plane runs along the blade and the forward axis.
  const Engine::Vector3 normal = glm::cross(Engine::Axis::Forward, cutter.BladeDirection());
  auto* sliceable = dynamic_cast<Engine::ISliceable*>(_sliceableAsync.Get());
  if (!sliceable) return;
  sliceable->Slice(Engine::Plane::FromPointNormal(point, normal), cutter.SliceID(), nullptr);
}

Engine::Vector3 KnifeSliceableAsync::GetCollisionPoint(const Engine::Knife& cutter) const {
  const Engine::Vector3 origin = cutter.Origin();
  const Engine::Vector3 part = GetTransform().Position();
  // Only the height changes: an origin at height 1 and a part at height 3 give a dot product of 2,
  // which lifts the point by 2.
  return origin + Engine::Axis::Up * glm::dot(part - origin, Engine::Axis::Up);
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<KnifeSliceableAsync>("KnifeSliceableAsync")
      .Summary(
          "A target part: a card's \"Slicer\" collider entering it asks, one frame later, for a cut through the "
          "card's knife at the part's height (normal: forward x blade direction). A base part (isBaseObject) is "
          "never cut; cards stick in it. An ordinary part stops the card that cuts it unless stopsCards is off.")
      .Field("gameManager", &KnifeSliceableAsync::gameManager)
      .Field("isBaseObject", &KnifeSliceableAsync::isBaseObject)
      .Field("knife", &KnifeSliceableAsync::knife)
      .Field("stopsCards", &KnifeSliceableAsync::stopsCards);
});

}  // namespace
