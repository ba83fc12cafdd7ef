/*
 * Checks both ends of a cut: how a part asks for it when a blade enters, and what happens to the
 * pieces afterwards. In the first half a recorder takes the place of the slicing kit and notes the
 * frame, plane and id of each request, while the tests call OnTriggerEnter themselves. In the
 * second half hand-made pieces go to OnSliceFinished, and the tests look at parents, joints,
 * constraints and velocity. The last test covers the request that PrepareData puts together from a
 * part's meshes and colliders.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "duel/card.h"
#include "duel/knife_sliceable_async.h"
#include "duel/object_slicer_sample.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/physics/fixed_joint.h"
#include "support/runtime_fixture.h"

using namespace Engine;
using GameAssets::Scripts::GameConfigs;

namespace {

// Stands in for the kit's entry point and records what it is asked for, and when.
class RecordingSliceable final : public Component, public ISliceable {
public:
  struct Request {
    std::int64_t frame;
    Plane plane;
    int sliceId;
  };
  void Slice(const Plane& plane, int sliceId, SliceCallback callback) override {
    // The frame number is stored because the tests check when the request comes as well as what it
    // asks for.
    requests.push_back({Time::FrameCount(), plane, sliceId});
    EXPECT_FALSE(callback) << "the part asks for no completion callback";
  }
  std::vector<Request> requests;
};

class Targets : public TestSupport::RuntimeTest {
protected:
  // A part with the recording entry point on its parent, so it is found among the ancestors.
  KnifeSliceableAsync& MakePart(bool base, const Vector3& position = {0.0f, 2.0f, 10.0f}) {
    SceneObject& target = scene.CreateObject("Target");
    // Points at the recorder of the latest part. A second call replaces it, so requests to an
    // earlier part can no longer be read through it.
    sliceable = &target.AddComponent<RecordingSliceable>();
    SceneObject& part = target.CreateChild("Part");
    part.SetTag("Cutable");
    part.GetTransform().SetPosition(position);
    auto& sliceablePart = part.AddComponent<KnifeSliceableAsync>();
    sliceablePart.isBaseObject = base;
    return sliceablePart;
  }

  // A card whose blade collider is a child tagged "Slicer".
  Collider& MakeBlade(const Vector3& position = {0.0f, 1.0f, 0.0f}, const char* tag = "Slicer") {
    SceneObject& card = scene.CreateObject("Card");
    card.GetTransform().SetPosition(position);
    auto& knife = card.AddComponent<Knife>();
    // The collider sits on the child while Knife and Card sit on the parent, so the part has to
    // get from the collider it is given to the card above it.
    card.AddComponent<Card>().knife = &knife;
    SceneObject& blade = card.CreateChild("Blade");
    blade.SetTag(tag);
    auto& box = blade.AddComponent<BoxCollider>();
    box.isTrigger = true;
    return box;
  }

  RecordingSliceable* sliceable = nullptr;
};

TEST_F(Targets, ABladeEnteringAPartAsksForOneCutOnTheNextFrameAlongItsEdge) {
  KnifeSliceableAsync& part = MakePart(false, {5.0f, 2.0f, 9.0f});
  Collider& blade = MakeBlade({0.0f, 1.0f, 0.0f});
  Frames();  // Start finds the entry point
  const std::int64_t entered = Time::FrameCount();
  // Called by hand, so the entry happens at a known frame and does not depend on physics. The
  // request is due one frame later.
  part.OnTriggerEnter(blade);
  EXPECT_TRUE(sliceable->requests.empty()) << "not in the frame the blade entered";
  Frames();
  ASSERT_EQ(sliceable->requests.size(), 1u);
  const auto& request = sliceable->requests[0];
  EXPECT_EQ(request.frame, entered + 1);
  EXPECT_EQ(request.sliceId, blade.GetSceneObject().Parent()->GetComponent<Knife>()->SliceID());
  // Normal: forward x the blade's edge (+x) = +y; through the knife at the part's height.
  EXPECT_LT(glm::length(request.plane.normal - Vector3(0.0f, 1.0f, 0.0f)), 1e-5f);
  EXPECT_NEAR(request.plane.SignedDistance({0.0f, 2.0f, 0.0f}), 0.0f, 1e-5f);
  // Three more frames show that one entry leads to one cut and is not repeated.
  Frames(3);
  EXPECT_EQ(sliceable->requests.size(), 1u);
}

TEST_F(Targets, TheCollisionPointIsTheKnifeRaisedToThePartsHeight) {
  KnifeSliceableAsync& part = MakePart(false, {5.0f, 2.0f, 9.0f});
  const Knife& knife = *MakeBlade({0.0f, 1.0f, 0.0f}).GetSceneObject().Parent()->GetComponent<Knife>();
  // x and z come from the knife at (0, 1, 0) and only the height from the part at (5, 2, 9), which
  // gives (0, 2, 0).
  EXPECT_EQ(part.GetCollisionPoint(knife), Vector3(0.0f, 2.0f, 0.0f));
}

TEST_F(Targets, BasePartsOtherCollidersAndPartsWithoutAnEntryPointAskForNothing) {
  KnifeSliceableAsync& base = MakePart(true);
  Frames();
  base.OnTriggerEnter(MakeBlade());
  Frames(2);
  EXPECT_TRUE(sliceable->requests.empty()) << "a base part is never cut";

  // This part brings its own recorder, so the check below starts from an empty list whatever the
  // base part did.
  KnifeSliceableAsync& part = MakePart(false);
  Frames();
  part.OnTriggerEnter(MakeBlade({0.0f, 1.0f, 0.0f}, "Player"));
  Frames(2);
  EXPECT_TRUE(sliceable->requests.empty()) << "only a \"Slicer\" collider cuts";

  // Neither this object nor an ancestor has an entry point. With no recorder to ask, the test only
  // shows that the routine gets through without one.
  SceneObject& lone = scene.CreateObject("Lone");
  auto& loose = lone.AddComponent<KnifeSliceableAsync>();
  Frames();
  loose.OnTriggerEnter(MakeBlade());
  Frames(2);  // runs its routine, which finds nothing to ask
}

class Slicers : public TestSupport::RuntimeTest {
protected:
  // A piece as the kit leaves it: under the target, kinematic, constrained and jointed.
  SceneObject& MakePiece(const std::string& name) {
    SceneObject& piece = holder.CreateChild(name);
    piece.GetTransform().SetLocalPosition({1.0f, 0.0f, 0.0f});
    auto& body = piece.AddComponent<Rigidbody>();
    body.isKinematic = true;
    // Gravity would add to the downward velocity within the one frame and spoil the exact
    // comparison with the push.
    body.useGravity = false;
    body.SetConstraints(RigidbodyConstraints::FreezeAll);
    piece.AddComponent<FixedJoint>();
    return piece;
  }

  // Both pieces exist even when sliced is false, so that any change wrongly made to them would
  // show.
  SliceResult Result(bool sliced) {
    SliceResult result;
    result.sliced = sliced;
    result.outObjectNeg = MakePiece("Negative");
    result.outObjectPos = MakePiece("Positive");
    result.additionalData = std::make_shared<ObjectSlicerSample::ResultData>();
    return result;
  }

  static Rigidbody& Body(const Ref<SceneObject>& piece) { return *piece->GetComponent<Rigidbody>(); }

  GameConfigs configs{"GameConfigs"};
  SceneObject& holder = scene.CreateObject("Target");
  ObjectSlicerSample& slicer = scene.CreateObject("Part").AddComponent<ObjectSlicerSample>();
};

TEST_F(Slicers, ACutThatDidNotSliceMovesNothing) {
  slicer.gameConfigs = &configs;
  const SliceResult result = Result(false);
  slicer.OnSliceFinished(result);
  Frames();
  // These are the values MakePiece set, so the pieces must be just as they were handed over.
  for (const auto& piece : {result.outObjectNeg, result.outObjectPos}) {
    EXPECT_EQ(piece->Parent(), &holder);
    EXPECT_TRUE(Body(piece).IsKinematic());
    EXPECT_NE(piece->GetComponent<FixedJoint>(), nullptr);
  }
}

TEST_F(Slicers, BothPiecesAreFreedAndPushedApartTheNegativeOneMadeDynamic) {
  // A force of 0 must still free the pieces; only the push disappears.
  for (const float force : {150.0f, 0.0f}) {
    SCOPED_TRACE(force);
    configs.sliceForce = force;
    slicer.gameConfigs = &configs;
    const SliceResult result = Result(true);
    // Read before the call, which takes the piece out of its parent and pushes it.
    const Vector3 negativeAt = result.outObjectNeg->GetTransform().Position();
    slicer.OnSliceFinished(result);
    EXPECT_NE(std::static_pointer_cast<ObjectSlicerSample::ResultData>(result.additionalData)->elapsed, std::nullopt);
    Frames();
    Rigidbody& negative = Body(result.outObjectNeg);
    Rigidbody& positive = Body(result.outObjectPos);
    for (const auto& piece : {result.outObjectNeg, result.outObjectPos}) {
      EXPECT_EQ(piece->Parent(), nullptr);
      EXPECT_EQ(Body(piece).Constraints(), RigidbodyConstraints::None);
    }
    // The margin leaves room for the one frame of movement. With a mass of 1 and a step of 1/60 s,
    // a force of 150 gives 2.5 per axis, so the piece moves about 0.07.
    EXPECT_LT(glm::length(result.outObjectNeg->GetTransform().Position() - negativeAt), 0.1f) << "kept its world pose";
    EXPECT_EQ(result.outObjectNeg->GetComponent<FixedJoint>(), nullptr);
    EXPECT_FALSE(negative.IsKinematic());
    // The positive piece loses its parent and constraints but keeps its joint and stays kinematic,
    // so only the negative one can fly off.
    EXPECT_NE(result.outObjectPos->GetComponent<FixedJoint>(), nullptr);
    EXPECT_TRUE(positive.IsKinematic());
    // Force times step over mass, with the same force on each axis. The velocity is therefore
    // equal in x, y and z.
    const float dv = force * static_cast<float>(HeadlessDriver::DefaultStep) / negative.Mass();
    EXPECT_LT(glm::length(negative.Velocity() - Vector3(dv, dv, dv)), 1e-3f);
  }
}

TEST_F(Slicers, TheRequestCarriesThePartsActiveMeshesAndColliders) {
  SceneObject& part = slicer.GetSceneObject();
  part.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<Mesh>(MakeBox(Vector3(1.0f))));
  auto& own = part.AddComponent<BoxCollider>();
  SceneObject& child = part.CreateChild("Neck");
  child.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<Mesh>(MakeBox(Vector3(1.0f))));
  auto& neck = child.AddComponent<SphereCollider>();
  SceneObject& hidden = part.CreateChild("Hidden");
  hidden.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<Mesh>(MakeBox(Vector3(1.0f))));
  hidden.AddComponent<BoxCollider>();
  // The hidden child has both a mesh and a collider, so including it would show up as a third
  // collider and a third box of vertices.
  hidden.SetActive(false);

  const Plane plane = Plane::FromPointNormal({0.0f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f});
  const SliceRequest request = slicer.PrepareData(plane);
  EXPECT_EQ(request.target.Get(), &part);
  ASSERT_EQ(request.colliders.size(), 2u);
  // The order counts too: the part's own collider comes before its child's.
  EXPECT_EQ(request.colliders[0].Get(), &own);
  EXPECT_EQ(request.colliders[1].Get(), &neck);
  EXPECT_EQ(request.plane.normal, plane.normal);
  // The cast is unchecked, so it relies on PrepareData having stored a ResultData here.
  const auto data = std::static_pointer_cast<ObjectSlicerSample::ResultData>(request.additionalData);
  ASSERT_NE(data, nullptr);
  // Two boxes are counted, the part's and the neck's.
  EXPECT_EQ(data->vertexCount, 2 * static_cast<int>(MakeBox(Vector3(1.0f)).VertexCount()));
}

}  // namespace
