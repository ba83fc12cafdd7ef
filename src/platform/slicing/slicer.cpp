#include "platform/slicing/slicer.h"

#include <algorithm>

#include "platform/slicing/knife.h"
#include "platform/slicing/slice_service.h"

namespace Engine {

bool Slicer::WasCutBy(int sliceId) const { return std::find(_cutBy.begin(), _cutBy.end(), sliceId) != _cutBy.end(); }

void Slicer::Slice(const Plane& plane, int sliceId, SliceCallback callback) {
  // One cut at a time: a second pass in the same frame would cut an original that is gone.
  if (!IsAttached() || _cutPending || WasCutBy(sliceId)) return;
  _cutBy.push_back(sliceId);
  _cutPending = true;
  SliceRequest request = PrepareData(plane);
  SliceService::Current().Submit(*this, std::move(request), sliceId, std::move(callback));
}

void Slicer::SliceAlong(const Vector3& point, const Vector3& normal) {
  Slice(Plane::FromPointNormal(point, normal), NewSliceId(), nullptr);
}

SliceRequest Slicer::PrepareData(const Plane& plane) {
  SliceRequest request;
  request.target = &GetSceneObject();
  GetSceneObject().ForEachComponentInChildren<Collider>(
      [&request](Collider& collider) { request.colliders.emplace_back(&collider); });
  request.plane = plane;
  return request;
}

}  // namespace Engine
