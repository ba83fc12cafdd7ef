// The physics components as authored in files: they load from a scene, and the validator
// reports sizes and masses that are not positive, thin hulls, bad directions and nested bodies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/type_registry.h"
#include "platform/assets/validator.h"
#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "support/temp_folder.h"

namespace {

using namespace Engine;
using ::testing::HasSubstr;
using TestSupport::TempFolder;

// Writes a throwaway asset root with one project file and the given scene, validates the whole
// root and returns each issue as formatted text, in the report's order. A problem in the project
// file would land in the same list, so tests that expect no line or exactly one also depend on
// that file being valid.
std::vector<std::string> Validate(const std::string& scene) {
  TempFolder root;
  // A layer's number is its place in the list: Card is 6 and Blade is 7, with empty names holding
  // the places between. The scene name must match the file written below.
  root.Write("project.json", R"({"scenes": ["Game"], "layers": ["Default", "", "", "", "", "", "Card", "Blade"],
                                 "ignoredLayerPairs": [["Card", "Blade"]]})");
  root.Write("scenes/Game.json", scene);
  LoadReport report;
  ValidateAssetRoot(root.Root(), report);
  std::vector<std::string> lines;
  for (const LoadIssue& issue : report.Issues()) lines.push_back(issue.Format());
  return lines;
}

// Several values sit next to a rejected one: the hull has exactly four points, and direction 2 is
// accepted where 3 is not. The blade is a child of a body but carries only a collider, so it does
// not count as a nested body.
TEST(PhysicsValidation, ACleanSceneHasNoProblems) {
  EXPECT_THAT(Validate(R"({"objects": [
    {"id": "card", "layer": "Card", "components": [
      {"type": "Rigidbody", "mass": 0.2, "isKinematic": true, "constraints": ["FreezePositionY", "FreezeRotation"]},
      {"type": "BoxCollider", "size": [0.6, 0.05, 0.9], "isTrigger": true}]},
    {"id": "blade", "parent": "#card", "layer": "Blade", "components": [{"type": "CapsuleCollider", "direction": 2}]},
    {"id": "piece", "components": [{"type": "ConvexHullCollider", "points": [[0,0,0],[1,0,0],[0,1,0],[0,0,1]]},
                                   {"type": "Rigidbody"}, {"type": "FixedJoint", "connectedBody": "#card/Rigidbody"}]}
  ]})"),
              ::testing::IsEmpty());
}

// Every case is a scene of one object with one component, which is why the expected paths start
// with /objects/0/components/0. The hull case is matched by its message instead of its path.
TEST(PhysicsValidation, ReportsEachBadValueAtItsField) {
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "Rigidbody", "mass": 0})", "/objects/0/components/0/mass"},
      {R"({"type": "Rigidbody", "drag": -1})", "/objects/0/components/0/drag"},
      {R"({"type": "BoxCollider", "size": [1, 0, 1]})", "/objects/0/components/0/size"},
      {R"({"type": "SphereCollider", "radius": -0.5})", "/objects/0/components/0/radius"},
      {R"({"type": "CapsuleCollider", "height": 0})", "/objects/0/components/0/height"},
      {R"({"type": "CapsuleCollider", "direction": 3})", "/objects/0/components/0/direction"},
      {R"({"type": "ConvexHullCollider", "points": [[0,0,0],[1,0,0],[0,1,0]]})", "at least 4 points"},
      {R"({"type": "CharacterController", "slopeLimit": 120})", "/objects/0/components/0/slopeLimit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const auto lines = Validate(std::string(R"({"objects": [{"id": "thing", "components": [)") + c.component + "]}]}");
    // One bad value must give one issue, not a chain of them. The assertion also stops the test
    // before front() is called on an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines.front(), HasSubstr(c.expected));
  }
}

// The piece's direct parent has no body, so the check has to climb past it to find the kinematic
// one on 'target'. The issue is placed at the nested object, index 2, and names the body above it.
TEST(PhysicsValidation, ReportsABodyUnderAnotherBody) {
  const auto lines = Validate(R"({"objects": [
    {"id": "target", "components": [{"type": "Rigidbody", "isKinematic": true}]},
    {"id": "part", "parent": "#target", "components": [{"type": "BoxCollider"}]},
    {"id": "piece", "parent": "#part", "components": [{"type": "Rigidbody"}]}
  ]})");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines.front(), HasSubstr("/objects/2"));
  EXPECT_THAT(lines.front(), HasSubstr("under the Rigidbody of 'target'"));
}

TEST(PhysicsValidation, ReportsAPhysicalObjectOnALayerOutOfRange) {
  // Files cannot name such a layer; code can set one, and the scene check still says so.
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Made");
  SceneObject& wall = scene.CreateObject("Wall");
  wall.SetLayer(40);
  wall.AddComponent<BoxCollider>();
  scene.CreateObject("Decor").SetLayer(41);  // nothing physical on it: not the physics' business
  LoadReport report;
  ValidationContext context(report, "scenes/Made.json");
  // Runs the registered scene checks directly on a scene built in code; the path given to the
  // context is never written to disk here.
  for (const auto& check : TypeRegistry::Instance().SceneChecks()) check(scene, context);
  ASSERT_EQ(report.Issues().size(), 1u);
  EXPECT_THAT(report.Issues().front().Format(), HasSubstr("'Wall' is on layer 40"));
}

TEST(PhysicsValidation, AuthoredComponentsLoadAndRun) {
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"], "layers": ["Default", "", "", "", "", "", "Card", "Blade"],
                                 "ignoredLayerPairs": [["Card", "Blade"]]})");
  root.Write("scenes/Game.json", R"({"objects": [
    {"id": "floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
    {"id": "ball", "position": [0, 2, 0], "components": [{"type": "SphereCollider", "radius": 0.5},
                                                          {"type": "Rigidbody", "mass": 2}]}
  ]})");
  AssetDatabase database(root.Root());
  LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  // The pair was written by name, so this holds only if the names were turned into layers 6 and 7.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(6, 7));
  runtime.Scenes().LoadScene("Game");
  HeadlessDriver(runtime).RunFrames(120);
  SceneObject* ball = nullptr;
  for (const auto& scene : runtime.Scenes().LoadedScenes()) {
    if (SceneObject* found = scene->FindObject("ball")) ball = found;
  }
  ASSERT_NE(ball, nullptr);
  // The floor is centred at -0.5 and is 1 high, so its top is at 0 and a ball of radius 0.5 comes
  // to rest with its centre at 0.5.
  EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
  EXPECT_FLOAT_EQ(ball->GetComponent<Rigidbody>()->Mass(), 2.0f);
}

}  // namespace
