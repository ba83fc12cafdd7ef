/*
 * Drives cuts from the Slice call to the finished pieces, using a headless runtime that the tests
 * step frame by frame. Slice only records a request; running a frame afterwards applies the
 * finished cut, deactivates the original, puts two pieces beside it and reports through both
 * OnSliceFinished and the optional callback. The tests check the pieces themselves and the trace
 * lines, which must keep request order whatever the speed of the workers. Further tests cover the
 * hand-over of physics to the pieces, pieces prepared before the cut, and the pass numbers that
 * keep one stroke from cutting the same thing twice.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/mesh/mesh_filter.h"
#include "platform/mesh/primitives.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigidbody.h"
#include "platform/slicing/knife.h"
#include "platform/slicing/piece_physics.h"
#include "platform/slicing/slice_service.h"
#include "platform/trace/trace.h"
#include "support/mesh_checks.h"

namespace {

using namespace Engine;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A slicer that keeps every result it hears.
class RecordingSlicer : public Cloneable<RecordingSlicer, Slicer> {
public:
  // In the order heard. RunCuts also follows the last entry to get from a cut object to its newest
  // piece.
  std::vector<SliceResult> results;
  void OnSliceFinished(const SliceResult& result) override { results.push_back(result); }
};

// The object must have a RecordingSlicer; the result of the lookup is dereferenced without a
// check.
RecordingSlicer& SlicerOf(SceneObject& object) { return *object.GetComponent<RecordingSlicer>(); }

// The trace lines of one kind prefix, without frame and time.
std::vector<std::string> Lines(const std::string& trace, const std::string& prefix = "slice.") {
  std::vector<std::string> lines;
  std::istringstream in(trace);
  for (std::string line; std::getline(in, line);) {
    // The marker is eight characters long, so kind + 8 is where the value starts. With the prefix
    // "slice." both "slice.request" and "slice.result" pass, and a line without a kind is skipped.
    const auto kind = line.find("\"kind\":\"");
    if (kind == std::string::npos || line.compare(kind + 8, prefix.size(), prefix) != 0) continue;
    // Cutting the line off before the kind drops the fields that vary from run to run, which lets
    // tests compare the rest literally.
    lines.push_back(line.substr(kind));
  }
  return lines;
}

class SliceKit : public ::testing::Test {
protected:
  // The session writes into the trace stream and the driver steps the runtime, so the member order
  // matters: runtime, scene and driver, then the stream, then the session. Destruction runs the
  // other way and ends the session before its stream goes.
  SliceKit() : scene(runtime.Scenes().CreateScene("Test")), driver(runtime), session(trace) {
    runtime.GetClock().fixedDeltaTime = HeadlessDriver::DefaultStep;
  }

  // Makes a child of parent when a test has set one, otherwise a root of the scene. The position
  // is local, so under a parent at x 10 a part at x 0 stands at world x 10.
  SceneObject& Part(const std::string& name, const Vector3& position, Mesh mesh = MakeBox()) {
    SceneObject& object = parent.Get() ? parent->CreateChild(name) : scene.CreateObject(name);
    object.GetTransform().SetLocalPosition(position);
    object.SetTag("Cutable");
    object.SetLayer(3);
    object.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(std::move(mesh)));
    object.AddComponent<MeshRenderer>().materials = {&body};
    object.AddComponent<RecordingSlicer>().capMaterial = &cap;
    return object;
  }
  // A horizontal cut through a point, in world space.
  static Plane At(const Vector3& point, const Vector3& normal = Axis::Up) { return Plane::FromPointNormal(point, normal); }

  std::string Trace() {
    // Flush first, so that lines still held back are in the string.
    Trace::Flush();
    return trace.str();
  }
  void Frames(int count = 1) { driver.RunFrames(count); }

  Material body{"Body"};
  Material cap{"Cap"};
  Runtime runtime;
  Scene& scene;
  HeadlessDriver driver;
  std::ostringstream trace;
  TraceSession session;
  Ref<SceneObject> parent;
};

TEST_F(SliceKit, ACutAskedForInOneFrameMakesTwoPiecesBesideTheOriginalInTheNext) {
  parent = &scene.CreateObject("Target");
  parent->GetTransform().SetLocalPosition({10, 0, 0});
  SceneObject& bottle = Part("Bottle", {0, 1, 0});
  bottle.GetTransform().SetLocalScale({2, 2, 2});
  Frames();
  // Called between two frames: the expectations right below must see no change, those after the
  // next Frames call see the whole cut.
  SlicerOf(bottle).Slice(At({10, 1.5f, 0}), 7, nullptr);  // a quarter of the way up
  EXPECT_EQ(parent->ChildCount(), 1u) << "nothing changes in the frame of the request";
  EXPECT_TRUE(SlicerOf(bottle).results.empty());
  Frames();

  ASSERT_EQ(SlicerOf(bottle).results.size(), 1u);
  const SliceResult& result = SlicerOf(bottle).results[0];
  ASSERT_TRUE(result.sliced);
  EXPECT_FALSE(bottle.ActiveSelf()) << "the original is deactivated";
  EXPECT_TRUE(result.original.IsAlive()) << "and not destroyed";
  // Negative first, the side the plane's normal points away from. For this upward normal that is
  // the lower piece.
  SceneObject* pieces[2] = {result.outObjectNeg.Get(), result.outObjectPos.Get()};
  ASSERT_TRUE(pieces[0] && pieces[1]);
  EXPECT_EQ(pieces[0]->Name(), "Bottle_Negative");
  EXPECT_EQ(pieces[1]->Name(), "Bottle_Positive");
  double volume = 0.0;
  for (SceneObject* piece : pieces) {
    EXPECT_EQ(piece->Parent(), parent.Get());
    EXPECT_TRUE(piece->ActiveInHierarchy());
    EXPECT_EQ(piece->Tag(), "Cutable");
    EXPECT_EQ(piece->Layer(), 3);
    EXPECT_EQ(piece->GetTransform().LocalPosition(), Vector3(0, 1, 0));
    EXPECT_EQ(piece->GetTransform().LocalScale(), Vector3(2, 2, 2));
    const Mesh* mesh = piece->GetComponent<MeshFilter>()->GetSharedMesh();
    ASSERT_TRUE(mesh);
    EXPECT_EQ(SliceChecks::ClosedSurfaceProblem(*mesh), "");
    // Measured on the mesh, so the object's scale does not count: the two volumes add up to the
    // 1.0 of the uncut box, not to 8.
    volume += MeshVolume(*mesh);
    EXPECT_EQ(piece->GetComponent<MeshRenderer>()->materials, (std::vector<Ref<Material>>{&body, &cap}));
    EXPECT_TRUE(piece->GetComponent<RecordingSlicer>()) << "a piece can be cut again";
  }
  EXPECT_NEAR(volume, 1.0, 1e-6);
  // The plane at world y 1.5 is local y 0.25 of the scaled box.
  EXPECT_NEAR(pieces[0]->GetComponent<MeshFilter>()->GetSharedMesh()->bounds.max.y, 0.25f, 1e-6f);
  // The request line counts the triangles of the uncut box, two for each of its six faces.
  EXPECT_THAT(Lines(Trace()),
              ElementsAre(R"("kind":"slice.request","object":"Bottle","sliceId":7,"triangles":12})",
                          HasSubstr(R"("kind":"slice.result","object":"Bottle","sliced":true,"negative":"Bottle_Negative","positive":"Bottle_Positive")")));
}

// A miss is still an answer: both the callback and OnSliceFinished hear a result with sliced
// false, and the trace names no pieces.
TEST_F(SliceKit, APlaneThatMissesReportsNotSlicedAndChangesNothing) {
  SceneObject& part = Part("Part", {0, 0, 0});
  int called = 0;
  SlicerOf(part).Slice(At({0, 3, 0}), 1, [&](const SliceResult& result) {
    ++called;
    EXPECT_FALSE(result.sliced);
  });
  Frames();
  EXPECT_EQ(called, 1);
  ASSERT_EQ(SlicerOf(part).results.size(), 1u);
  EXPECT_FALSE(SlicerOf(part).results[0].sliced);
  EXPECT_TRUE(part.ActiveSelf());
  // The part is still the only root, so no half-made pieces were left in the scene.
  EXPECT_EQ(scene.RootCount(), 1u);
  EXPECT_THAT(Lines(Trace()).back(), HasSubstr(R"("sliced":false,"negative":"","positive":"")"));
  // A later pass may try again.
  SlicerOf(part).Slice(At({0, 0, 0}), 2, nullptr);
  Frames();
  EXPECT_TRUE(SlicerOf(part).results.back().sliced);
}

// Five calls to Slice, of which two are accepted. The part takes pass 5 and refuses the two calls
// that follow while that cut is pending; its piece refuses pass 5, which it inherits, and takes
// pass 8.
TEST_F(SliceKit, OnePassCutsAnObjectAndItsPiecesOnce) {
  SceneObject& part = Part("Part", {0, 0, 0});
  SlicerOf(part).Slice(At({0, 0, 0}), 5, nullptr);
  SlicerOf(part).Slice(At({0, 0.2f, 0}), 5, nullptr);
  SlicerOf(part).Slice(At({0, 0.3f, 0}), 6, nullptr);  // one cut of an object at a time
  Frames();
  ASSERT_EQ(SlicerOf(part).results.size(), 1u);
  SceneObject& piece = *SlicerOf(part).results[0].outObjectPos;
  SlicerOf(piece).Slice(At({0, 0.25f, 0}), 5, nullptr);
  Frames();
  EXPECT_TRUE(SlicerOf(piece).results.empty()) << "the pass that made the piece does not cut it";
  // A new pass number and a plane at right angles to the first, so this cut also goes through the
  // first cap.
  SlicerOf(piece).Slice(At({0, 0.25f, 0}, Axis::Right), 8, nullptr);
  Frames();
  ASSERT_EQ(SlicerOf(piece).results.size(), 1u);
  EXPECT_TRUE(SlicerOf(piece).results[0].sliced);
  const Mesh* quarter = SlicerOf(piece).results[0].outObjectNeg->GetComponent<MeshFilter>()->GetSharedMesh();
  EXPECT_EQ(quarter->submeshes.size(), 2u) << "the second cap joins the first one's slot";
  EXPECT_EQ(SlicerOf(piece).results[0].outObjectNeg->GetComponent<MeshRenderer>()->materials.size(), 2u);
  // Refused calls leave no request line either, so the trace holds only the requests of pass 5 and
  // pass 8.
  EXPECT_EQ(Lines(Trace(), "slice.request").size(), 2u);
}

TEST_F(SliceKit, CutsAreAppliedInRequestOrderWhateverTheWorkersTiming) {
  // The first job is held back until every other one is done.
  SliceService::Current().Workers().SetBeforeEachJob([](const CutJob& job) {
    // The sleep gives the jobs of B and C time to finish first. Results applied as they come in
    // would then be heard with A last.
    if (job.sequence == 1) std::this_thread::sleep_for(std::chrono::milliseconds(30));
  });
  std::vector<std::string> order;
  for (const char* name : {"A", "B", "C"}) {
    SceneObject& part = Part(name, {0, 0, 0});
    // The name is captured by value because the callback runs after the loop has moved on; order
    // outlives the frame and can be captured by reference.
    SlicerOf(part).Slice(At({0, 0.1f, 0}), 1, [&order, name](const SliceResult&) { order.push_back(name); });
  }
  Frames();
  EXPECT_THAT(order, ElementsAre("A", "B", "C"));
  const auto results = Lines(Trace(), "slice.result");
  ASSERT_EQ(results.size(), 3u);
  EXPECT_THAT(results[0], HasSubstr(R"("object":"A")"));
  EXPECT_THAT(results[2], HasSubstr(R"("object":"C")"));
}

// The destruction falls between the request and its application. The cut of the lost object ends
// in a drop line without any callback, and the other cut of the same frame goes through.
TEST_F(SliceKit, ACutWhoseOriginalWasDestroyedMeanwhileIsDropped) {
  SceneObject& gone = Part("Gone", {0, 0, 0});
  SceneObject& kept = Part("Kept", {0, 0, 0});
  bool called = false;
  SlicerOf(gone).Slice(At({0, 0, 0}), 1, [&](const SliceResult&) { called = true; });
  SlicerOf(kept).Slice(At({0, 0, 0}), 1, nullptr);
  Destroy(gone);
  // Destroy alone only marks the object; this carries the destruction out before the next frame
  // looks for finished cuts.
  runtime.ProcessDestructions();  // the end of the frame of the request
  Frames();
  EXPECT_FALSE(called);
  EXPECT_TRUE(SlicerOf(kept).results.at(0).sliced);
  EXPECT_THAT(Lines(Trace()), ElementsAre(HasSubstr("slice.request"), HasSubstr("slice.request"),
                                          R"("kind":"slice.drop","object":"Gone"})", HasSubstr(R"("object":"Kept")")));
}

// Hears what the kit asks of physics for each piece.
class RecordingPhysics final : public PiecePhysics {
public:
  // Keeps a reference to the caller's vector, which must outlive this object.
  explicit RecordingPhysics(std::vector<std::pair<std::size_t, double>>& calls) : _calls(calls) {}
  void SetUpPiece(SceneObject& piece, const SceneObject& original, PieceHull&& hull, double share) override {
    EXPECT_FALSE(piece.IsLive()) << "set up before the piece joins its scene";
    // An empty list means this is the first call, so the check also fixes the order: negative
    // piece first, then positive.
    EXPECT_EQ(original.Name() + (_calls.empty() ? "_Negative" : "_Positive"), piece.Name());
    _calls.emplace_back(hull.corners.size(), share);
  }

private:
  std::vector<std::pair<std::size_t, double>>& _calls;
};

// For a box from y -0.5 to 0.5 cut at 0.25, the negative piece has 0.75 of the volume and the
// positive one 0.25.
TEST_F(SliceKit, PiecesGetTheirHullAndVolumeShareThroughThePhysicsSeam) {
  std::vector<std::pair<std::size_t, double>> calls;
  InstallPiecePhysics(std::make_unique<RecordingPhysics>(calls));
  SceneObject& part = Part("Part", {0, 0, 0});
  SlicerOf(part).Slice(At({0, 0.25f, 0}), 1, nullptr);
  Frames();
  // Replaced while the vector is still in scope, since the recorder refers to it.
  InstallPiecePhysics(nullptr);
  ASSERT_EQ(calls.size(), 2u);
  // A box cut across is two boxes; points on their edges may come along with the corners.
  for (const auto& call : calls) {
    EXPECT_GE(call.first, 8u);
    EXPECT_LE(call.first, 12u);
  }
  EXPECT_NEAR(calls[0].second, 0.75, 1e-6);
  EXPECT_NEAR(calls[1].second, 0.25, 1e-6);
}

// The mass of 4 is divided by volume: 0.75 of it is 3 for the negative piece, 0.25 of it is 1 for
// the positive one.
TEST_F(SliceKit, PiecesTakeOverTheBodyJointAndTriggerFlagWithAHullColliderEach) {
  SceneObject& anchor = scene.CreateObject("Anchor");
  Rigidbody& anchorBody = anchor.AddComponent<Rigidbody>();
  anchorBody.isKinematic = true;
  SceneObject& part = Part("Part", {0, 0, 0});
  Rigidbody& partBody = part.AddComponent<Rigidbody>();
  partBody.mass = 4.0f;
  partBody.isKinematic = true;
  part.AddComponent<BoxCollider>().isTrigger = true;
  part.AddComponent<FixedJoint>().connectedBody = &anchorBody;
  Frames();
  SlicerOf(part).Slice(At({0, 0.25f, 0}), 1, nullptr);
  // One frame is enough to apply a cut; the second runs before the checks that the hulls are in
  // the physics world.
  Frames(2);
  const SliceResult& result = SlicerOf(part).results.at(0);
  ASSERT_TRUE(result.sliced);
  // In the order of the loop below, negative then positive.
  const float masses[2] = {3.0f, 1.0f};
  for (int i = 0; i < 2; ++i) {
    SceneObject& piece = i == 0 ? *result.outObjectNeg : *result.outObjectPos;
    SCOPED_TRACE(piece.Name());
    ASSERT_EQ(piece.GetComponents<Collider>().size(), 1u) << "the copied box collider is gone";
    auto* hull = piece.GetComponent<ConvexHullCollider>();
    ASSERT_TRUE(hull);
    EXPECT_TRUE(hull->isTrigger);
    EXPECT_TRUE(hull->IsInWorld());
    EXPECT_GE(hull->points.size(), 8u);
    Rigidbody* pieceBody = piece.GetComponent<Rigidbody>();
    ASSERT_TRUE(pieceBody);
    EXPECT_NEAR(pieceBody->mass, masses[i], 1e-5f);
    EXPECT_TRUE(pieceBody->isKinematic);
    ASSERT_TRUE(piece.GetComponent<FixedJoint>());
    // The anchor's body lies outside the part, so both pieces stay joined to that same body and
    // not to a copy of it.
    EXPECT_EQ(piece.GetComponent<FixedJoint>()->ConnectedBody(), &anchorBody);
  }
  EXPECT_FALSE(part.GetComponent<BoxCollider>()->IsInWorld()) << "the original is out of the world";
}

// A part that is whole when it joins its scene has its pieces made ahead, and they theirs; what
// changed on the part since must still be on the pieces, down to pieces made at the cut.
TEST_F(SliceKit, PiecesMadeAheadCarryThePartAsItIsAtTheCutDownToPiecesOfPieces) {
  // Built completely outside the scene, unlike Part, which adds its components to an object
  // already there.
  auto made = std::make_unique<SceneObject>("Crate");
  made->SetTag("Cutable");
  made->AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(MakeBox()));
  made->AddComponent<MeshRenderer>().materials = {&body};
  made->AddComponent<Rigidbody>().mass = 8.0f;
  made->AddComponent<BoxCollider>();
  made->AddComponent<Slicer>().capMaterial = &cap;
  SceneObject& part = scene.AdoptRoot(std::move(made));
  // A frame passes between joining the scene and the changes below, so the changes come after the
  // state the part joined with.
  Frames();
  part.SetTag("Fallen");
  part.SetLayer(4);
  part.GetTransform().SetLocalPosition({0, 0, 5});
  part.GetComponent<Rigidbody>()->mass = 4.0f;
  part.GetComponent<Rigidbody>()->isKinematic = true;

  struct Cut {
    Vector3 normal;
    bool negative;  // which piece goes on
    const char* name;
    // What is left of the changed mass of 4, not of the 8 the part joined with: three quarters is
    // 3, and the two halvings that follow give 1.5 and 0.75.
    float mass;
  };
  // The third cut is of a piece whose pieces were not made ahead.
  const Cut cuts[] = {{Axis::Up, true, "Crate_Negative", 3.0f},
                      {Vector3(1, 0, 0), false, "Crate_Negative_Positive", 1.5f},
                      {Axis::Forward, true, "Crate_Negative_Positive_Negative", 0.75f}};
  SceneObject* current = &part;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cuts[i].name);
    SliceResult heard;
    // The first plane lies 0.25 above the centre; the later ones pass through the object's own
    // position, which the pieces keep, and so halve the box in x and then in z.
    const Vector3 through = current->GetTransform().Position() + (i == 0 ? Vector3(0, 0.25f, 0) : Vector3(0));
    // Each cut has a pass number of its own. A repeated number would be refused, since the piece
    // was made by that pass.
    current->GetComponent<Slicer>()->Slice(At(through, cuts[i].normal), 10 + i,
                                           [&heard](const SliceResult& result) { heard = result; });
    Frames();
    ASSERT_TRUE(heard.sliced);
    current = cuts[i].negative ? heard.outObjectNeg.Get() : heard.outObjectPos.Get();
    ASSERT_TRUE(current);
    EXPECT_EQ(current->Name(), cuts[i].name);
    EXPECT_EQ(current->Tag(), "Fallen");
    EXPECT_EQ(current->Layer(), 4);
    EXPECT_EQ(current->GetTransform().LocalPosition(), Vector3(0, 0, 5));
    EXPECT_TRUE(current->ActiveInHierarchy());
    const auto& materials = current->GetComponent<MeshRenderer>()->materials;
    // At least two, because the test fixes only the ends of the list: the body material first and
    // the cap material last.
    ASSERT_GE(materials.size(), 2u);
    EXPECT_EQ(materials.front().Get(), &body);
    EXPECT_EQ(materials.back().Get(), &cap);
    ASSERT_EQ(current->GetComponents<Collider>().size(), 1u);
    ASSERT_TRUE(current->GetComponent<ConvexHullCollider>());
    // Four points are the fewest that can enclose a volume.
    EXPECT_GE(current->GetComponent<ConvexHullCollider>()->points.size(), 4u);
    const Rigidbody* pieceBody = current->GetComponent<Rigidbody>();
    ASSERT_TRUE(pieceBody);
    EXPECT_NEAR(pieceBody->mass, cuts[i].mass, 1e-4f);
    EXPECT_TRUE(pieceBody->isKinematic);
    // A piece carries the passes of its ancestors too: after the third cut it answers for 10, 11
    // and 12.
    for (int pass = 10; pass <= 10 + i; ++pass) EXPECT_TRUE(current->GetComponent<Slicer>()->WasCutBy(pass));
  }
  Frames();
  EXPECT_TRUE(current->GetComponent<ConvexHullCollider>()->IsInWorld());
  EXPECT_EQ(Lines(Trace(), "slice.result").size(), 3u);
}

TEST(Knife, FollowsItsObjectAndStartsANewPassWhenEnabled) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Test");
  SceneObject& card = scene.CreateObject("Card");
  card.GetTransform().SetPosition({1, 2, 3});
  card.GetTransform().SetEulerAngles({0, 90, 0});
  Knife& knife = card.AddComponent<Knife>();
  EXPECT_EQ(knife.Origin(), Vector3(1, 2, 3));
  // Compared by distance because turning by 90 degrees leaves small rounding errors, while the
  // position above comes back exactly.
  EXPECT_NEAR(glm::distance(knife.BladeDirection(), Vector3(0, 0, -1)), 0.0f, 1e-6f);
  const int first = knife.SliceID();
  // Switching the object off and on enables the knife again, which alone must change the slice id;
  // NewPass changes it without that.
  card.SetActive(false);
  card.SetActive(true);
  const int second = knife.SliceID();
  knife.NewPass();
  EXPECT_NE(first, second);
  EXPECT_NE(second, knife.SliceID());
}

// The same cuts in the same frames, once with quick workers and once with a slow one: the traces
// must be byte for byte the same.
std::string RunCuts(bool slowWorker) {
  Runtime runtime;
  std::ostringstream out;
  {
    // The inner block ends the session before the stream is read, so nothing is missing from the
    // returned text.
    TraceSession session(out);
    Scene& scene = runtime.Scenes().CreateScene("Run");
    HeadlessDriver driver(runtime);
    if (slowWorker) {
      // A delay before each job makes results arrive later without changing the cuts asked for.
      SliceService::Current().Workers().SetBeforeEachJob(
          [](const CutJob&) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
    }
    std::vector<Ref<SceneObject>> parts;
    for (int i = 0; i < 4; ++i) {
      SceneObject& part = scene.CreateObject("Part" + std::to_string(i));
      part.GetTransform().SetLocalPosition({static_cast<float>(i), 0, 0});
      part.AddComponent<MeshFilter>().SetSharedMesh(std::make_shared<const Mesh>(MakeCylinder(0.4f, 1.0f, 16, 2)));
      part.AddComponent<RecordingSlicer>();
      parts.emplace_back(&part);
    }
    for (int frame = 0; frame < 6; ++frame) {
      for (std::size_t i = 0; i < parts.size(); ++i) {
        // Cuts alternate: parts 0 and 2 in even frames, parts 1 and 3 in odd ones.
        if ((frame + static_cast<int>(i)) % 2 != 0) continue;
        // Cut each live part (or its newest piece) across, a little higher every frame.
        SceneObject* target = parts[i].Get();
        // A cut part is inactive and has results, so the walk steps on to the positive piece of
        // its last cut until it meets an object that is still active or was never cut.
        while (target && !target->ActiveSelf() && !SlicerOf(*target).results.empty()) {
          target = SlicerOf(*target).results.back().outObjectPos.Get();
        }
        if (!target) continue;
        // Runs from -0.3 in frame 0 to 0.2 in frame 5. The positive piece lies above the old
        // plane, so a higher plane can still meet it.
        const float y = -0.3f + 0.1f * static_cast<float>(frame);
        SlicerOf(*target).Slice(Plane::FromPointNormal({static_cast<float>(i), y, 0}, {0.2f, 1, 0}), 100 + frame, nullptr);
        if (SlicerOf(*target).results.size() == 0 && i == 3 && frame == 2) Destroy(*target);
      }
      driver.RunFrames(1);
    }
    driver.RunFrames(1);
  }
  return out.str();
}

TEST(SliceDeterminism, ASlowWorkerDoesNotChangeTheTrace) {
  const std::string quick = RunCuts(false);
  const std::string slow = RunCuts(true);
  // Guards the comparison: two traces without cuts would also be equal.
  EXPECT_GT(Lines(quick, "slice.result").size(), 5u);
  EXPECT_EQ(quick, slow);
}

}  // namespace
