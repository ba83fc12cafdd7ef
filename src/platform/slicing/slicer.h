#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/scene_object.h"
#include "platform/mesh/material.h"
#include "platform/physics/collider.h"
#include "platform/slicing/plane.h"

namespace Engine {

// What a cut needs, built by the slicer before cutting: the object to cut (its mesh filter's mesh
// is split), the colliders the pieces replace, the plane in world space, and data of the slicer's
// own that travels with the request and comes back with the result.
struct SliceRequest {
  Ref<SceneObject> target;
  std::vector<Ref<Collider>> colliders;
  Plane plane;
  std::shared_ptr<void> additionalData;
};

// How a requested cut ended. The two pieces are new scene objects beside the original: on the
// side the plane's normal points away from (negative) and towards (positive).
struct SliceResult {
  bool sliced = false;
  Ref<SceneObject> original;
  Ref<SceneObject> outObjectNeg;
  Ref<SceneObject> outObjectPos;
  std::shared_ptr<void> additionalData;
};

using SliceCallback = std::function<void(const SliceResult&)>;

// The cutting entry point: parts find it on themselves or their ancestors.
struct PieceBlank;

class ISliceable {
public:
  virtual ~ISliceable() = default;
  // Asks for a cut along a world plane by the pass `sliceId`. The cut is applied in the next
  // frame, on the main thread; then the slicer's OnSliceFinished runs, then the callback (when
  // given). A pass that already cut this object or the object it is a piece of asks for nothing.
  virtual void Slice(const Plane& plane, int sliceId, SliceCallback callback) = 0;
};

// The base of components that get cut: it is the entry point, builds the request and hears the
// result. Derived types change PrepareData and OnSliceFinished.
class Slicer : public Component, public ISliceable {
public:
  Slicer();
  // A copy remembers the passes; the pieces made ahead stay with the original.
  Slicer(const Slicer& other);
  ~Slicer() override;

  // The material of the faces a cut makes; the first of the renderer's materials when none.
  Ref<Material> capMaterial;

  void Slice(const Plane& plane, int sliceId, SliceCallback callback) override;
  // A cut along the plane through a world point with a world normal, by a pass of its own (for
  // scripts and authored calls).
  void SliceAlong(const Vector3& point, const Vector3& normal);
  // The request for a cut of this object: itself, with the colliders on it and on its active
  // descendants.
  virtual SliceRequest PrepareData(const Plane& plane);
  // Called on the main thread when a requested cut has ended, before the request's callback.
  virtual void OnSliceFinished(const SliceResult& /*result*/) {}

  // Whether the pass already cut this object, or the object it is a piece of.
  bool WasCutBy(int sliceId) const;
  // Whether any pass cut this object or the object it is a piece of.
  bool WasEverCut() const { return !_cutBy.empty(); }

  // A part that joins its scene uncut makes its two pieces ahead, and each of them the pieces of
  // its own cut, so that cutting a part and then a piece of it allocates nothing on the frame.
  void Awake() override;

protected:
  // Whether play may cut this part, so that its pieces are worth making ahead; a part that is
  // never cut in play can still be cut (its pieces are then copied at the cut).
  virtual bool CutInPlay() const { return true; }
  // An empty list for a request's colliders, with the room the last request's list had: the
  // service gives each list back when its cut is applied.
  std::vector<Ref<Collider>> TakeColliderList();

private:
  friend class SliceService;
  friend class SlicePieceAccess;
  // Passes a part remembers without growing its list.
  static constexpr std::size_t kPassRoom = 4;

  void MakeBlanks(int depth);

  std::vector<int> _cutBy;
  bool _cutPending = false;
  std::vector<Ref<Collider>> _colliderList;
  // The negative and the positive piece, made ahead; taken by the cut.
  std::unique_ptr<PieceBlank> _blanks[2];
};

}  // namespace Engine
