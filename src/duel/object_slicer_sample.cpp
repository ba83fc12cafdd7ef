/*
 * Prepares a target part's cut request and separates the pieces when the result returns.
 * PrepareData fills a ResultData record and attaches it to the base class's request;
 * OnSliceFinished gets it back with the result, stops its clock and pushes the pieces that
 * FreePiece has detached. The component and the request share the record, and its use count tells
 * whether it can be filled again.
 */
#include "duel/object_slicer_sample.h"

#include <memory>

#include "duel/knife_sliceable_async.h"
#include "platform/assets/type_builder.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "presentation/duel_sounds.h"

ObjectSlicerSample::ObjectSlicerSample() : _resultData(std::make_shared<ResultData>()) {}

bool ObjectSlicerSample::CutInPlay() const {
  const auto* part = GetComponent<KnifeSliceableAsync>();
  // A part without that component counts as one that can be cut.
  return !part || !part->IsBaseObject();
}

void ObjectSlicerSample::Awake() {
  Engine::Slicer::Awake();
  // Both pieces become roots, and so do the pieces of their own cuts.
  constexpr std::size_t kRootsPerPart = 6;
  Engine::SceneObject& part = GetSceneObject();
  if (Engine::Scene* scene = part.GetScene(); scene && !WasEverCut() && CutInPlay()) {
    // Six covers the two pieces of this part and two more from cutting each of them: 2 + 4.
    scene->ReserveRoots(scene->RootCount() + kRootsPerPart);
  }
}

Engine::SliceRequest ObjectSlicerSample::PrepareData(const Engine::Plane& plane) {
  // A count above one means an earlier request or result still holds the record, so a new one is
  // made rather than overwriting its figures.
  if (_resultData.use_count() != 1) _resultData = std::make_shared<ResultData>();
  std::shared_ptr<ResultData> data = _resultData;
  *data = ResultData{};
  GetSceneObject().ForEachComponentInChildren<Engine::MeshFilter>(
      [&data](const Engine::MeshFilter& filter) { data->vertexCount += filter.VertexCount(); });
  // Started after the vertices are counted, so the measured time leaves that out but includes the
  // base class's preparation.
  data->started = std::chrono::steady_clock::now();

  Engine::SliceRequest request = Slicer::PrepareData(plane);
  request.additionalData = std::move(data);
  return request;
}

namespace {

// Both pieces must carry a body; a piece without one is an authoring error and is left alone.
Engine::Rigidbody* FreePiece(Engine::SceneObject* piece) {
  if (!piece) return nullptr;
  Engine::Rigidbody* body = piece->GetComponent<Engine::Rigidbody>();
  if (!body) return nullptr;
  piece->SetParent(nullptr, true);
  body->ClearConstraints();
  return body;
}

}  // namespace

void ObjectSlicerSample::OnSliceFinished(const Engine::SliceResult& result) {
  if (!result.sliced) return;
  if (DuelSounds* sounds = DuelSounds::Instance.Get()) sounds->PlayCut();
  // The cast is unchecked: additionalData has to be the record PrepareData attached, or null.
  if (auto data = std::static_pointer_cast<ResultData>(result.additionalData)) data->Stop();
  // Without configs the pieces are still freed, with a push of zero.
  const float force = gameConfigs ? gameConfigs->SliceForce() : 0.0f;

  Engine::SceneObject* negative = result.outObjectNeg.Get();
  if (Engine::Rigidbody* body = FreePiece(negative)) {
    if (Engine::FixedJoint* joint = negative->GetComponent<Engine::FixedJoint>()) {
      // Out of the world at once, so it holds the piece in no further step.
      joint->SetEnabled(false);
      Engine::Destroy(*joint);
    }
    // Cleared before the push, since forces do not move a kinematic body.
    body->SetIsKinematic(false);
    body->AddForce(Engine::Vector3(1.0f, 1.0f, 1.0f) * force, Engine::ForceMode::Force);
  }
  if (Engine::Rigidbody* body = FreePiece(result.outObjectPos.Get())) {
    // With a sliceForce of 150 this is (-150, 150, 150), the other piece's push mirrored in x.
    body->AddForce(Engine::Vector3(-1.0f, 1.0f, 1.0f) * force, Engine::ForceMode::Force);
  }
}

namespace {

const Engine::TypeRegistration registration([] {
  Engine::RegisterComponent<ObjectSlicerSample>("ObjectSlicerSample")
      .Base("Slicer")
      .Summary(
          "The slicer of a target part: cuts it with its active descendants' colliders, then makes both pieces "
          "roots without constraints and pushes them by sliceForce, the negative one along (1, 1, 1) (dynamic, "
          "its joint removed) and the positive one along (-1, 1, 1).")
      .Field("gameConfigs", &ObjectSlicerSample::gameConfigs)
      .Required()
      .Field("cableComponent", &ObjectSlicerSample::cableComponent);
});

}  // namespace
