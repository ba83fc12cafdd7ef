/*
 * Turns a call to cut an object into a SliceRequest and submits it to the slice service, while
 * keeping the list of passes that already cut the object. Slice refuses repeats through WasCutBy
 * and the pending flag, then lets PrepareData gather the target and its colliders. Awake
 * separately prepares the pieces, recursing through MakeBlanks into the copies' own slicers.
 */
#include "platform/slicing/slicer.h"

#include <algorithm>

#include "platform/mesh/mesh_filter.h"
#include "platform/slicing/knife.h"
#include "platform/slicing/slice_pieces.h"
#include "platform/slicing/slice_service.h"

namespace Engine {

namespace {
// A part's pieces, and theirs, are made ahead; deeper cuts make theirs at the cut.
constexpr int kBlankDepth = 2;
}  // namespace

Slicer::Slicer() {
  constexpr std::size_t kColliderRoom = 4;
  _cutBy.reserve(kPassRoom);
  _colliderList.reserve(kColliderRoom);
}

std::vector<Ref<Collider>> Slicer::TakeColliderList() {
  std::vector<Ref<Collider>> list = std::move(_colliderList);
  // Old entries go but the capacity stays, so refilling allocates only past the room the list
  // already had.
  list.clear();
  _colliderList = {};
  return list;
}

Slicer::Slicer(const Slicer& other)
    : Component(other), ISliceable(other), capMaterial(other.capMaterial), _cutBy(other._cutBy), _cutPending(other._cutPending) {
  _cutBy.reserve(_cutBy.size() + kPassRoom);
}

Slicer::~Slicer() = default;

void Slicer::Awake() {
  if (WasEverCut() || !CutInPlay()) return;
  MakeBlanks(kBlankDepth);
  SliceService::Current().Prepare();
  // The pieces are made beside the part.
  if (SceneObject* parent = GetSceneObject().Parent()) parent->ReserveChildren(parent->ChildCount() + 2);
}

// With depth 2 and one matching slicer per copy, this part gets two blanks and each copy two more,
// six in all; depth 0 ends the recursion.
void Slicer::MakeBlanks(int depth) {
  const MeshFilter* filter = GetComponent<MeshFilter>();
  if (depth <= 0 || !filter || !filter->GetSharedMesh()) return;
  for (int piece = 0; piece < 2; ++piece) {
    _blanks[piece] = MakePieceBlank(GetSceneObject(), SliceService::PieceSuffix(piece));
    if (!_blanks[piece]) return;
    SceneObject& made = _blanks[piece]->copy->Copy();
    for (const auto& component : made.Components()) {
      // The cast also accepts derived slicers, so typeid narrows it to the exact type of this one.
      if (auto* slicer = dynamic_cast<Slicer*>(component.get()); slicer && typeid(*slicer) == typeid(*this)) {
        slicer->MakeBlanks(depth - 1);
      }
    }
  }
}

bool Slicer::WasCutBy(int sliceId) const { return std::find(_cutBy.begin(), _cutBy.end(), sliceId) != _cutBy.end(); }

void Slicer::Slice(const Plane& plane, int sliceId, SliceCallback callback) {
  // One cut at a time: a second pass in the same frame would cut an original that is gone.
  if (!IsAttached() || _cutPending || WasCutBy(sliceId)) return;
  // Both marks are set before PrepareData, which derived types may override, so a nested Slice
  // call on this slicer returns early.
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
  request.colliders = TakeColliderList();
  GetSceneObject().ForEachComponentInChildren<Collider>(
      [&request](Collider& collider) { request.colliders.emplace_back(&collider); });
  request.plane = plane;
  return request;
}

}  // namespace Engine
