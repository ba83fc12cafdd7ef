// The scene's light as authored and as the renderer takes it: fields read from a scene file, bad
// values reported at their field, the aim from the object's rotation, and which light is used.
#include "platform/render/directional_light.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/asset_database.h"
#include "platform/assets/validator.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "support/runtime_fixture.h"
#include "support/temp_folder.h"

namespace Engine {
namespace {

using ::testing::HasSubstr;
using TestSupport::TempFolder;

// Wraps the objects' text in a scene document. The text is pasted in as it is, so a caller with
// several objects supplies the commas between them.
std::string SceneWith(const std::string& objects) { return R"({"objects": [)" + objects + "]}"; }

// Validates a temporary root holding this one scene and returns its issues as text; an empty
// result means that neither the project file nor the scene raised any.
std::vector<std::string> Validate(const std::string& scene) {
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  root.Write("scenes/Game.json", scene);
  LoadReport report;
  ValidateAssetRoot(root.Root(), report);
  std::vector<std::string> lines;
  for (const LoadIssue& issue : report.Issues()) lines.push_back(issue.Format());
  return lines;
}

// Compares by component with a small tolerance, because aims come out of angles and trigonometry.
// A tenth of a degree is about 0.0017 radians, so an angle written to one decimal still fits.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.002f);
  EXPECT_NEAR(actual.y, expected.y, 0.002f);
  EXPECT_NEAR(actual.z, expected.z, 0.002f);
}

TEST(DirectionalLightFile, ReadsEveryFieldAndItsAim) {
  TempFolder root;
  root.Write("project.json", R"({"scenes": ["Game"]})");
  root.Write("scenes/Game.json", SceneWith(R"({"id": "sun", "rotation": [90, 0, 0], "components": [
    {"type": "DirectionalLight", "color": "#FF8000", "intensity": 1.5, "ambientColor": [0.1, 0.2, 0.3],
     "skyColor": "#102030"}]})"));
  AssetDatabase database(root.Root());
  LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  // The light is looked up straight after this call with no frame run in between, so the scene has
  // to be live when it returns.
  runtime.Scenes().LoadNow("Game");
  const DirectionalLight* light = DirectionalLight::Active();
  ASSERT_NE(light, nullptr);
  // Hex 80 is 128, giving 128/255 or about 0.502 for green. The text has no alpha digits, and
  // alpha comes out as 1.
  EXPECT_EQ(light->color, (Color{1.0f, 128.0f / 255.0f, 0.0f, 1.0f}));
  EXPECT_FLOAT_EQ(light->intensity, 1.5f);
  EXPECT_EQ(light->ambientColor, (Color{0.1f, 0.2f, 0.3f, 1.0f}));
  EXPECT_EQ(light->skyColor, (Color{16.0f / 255.0f, 32.0f / 255.0f, 48.0f / 255.0f, 1.0f}));
  // Tipped forward a quarter turn, it shines straight down, and the colour comes brightened.
  const SceneLight lit = SceneLight::Of(light);
  // toLight points from the scene towards the light, the reverse of the way it shines, so a light
  // shining down gives +y.
  ExpectNear(lit.toLight, {0.0f, 1.0f, 0.0f});
  // Intensity is multiplied into the colour without clamping: red 1.0 times 1.5 stays 1.5, and
  // green becomes about 0.753. The ambient colour below is not scaled by it.
  EXPECT_FLOAT_EQ(lit.color.r, 1.5f);
  EXPECT_FLOAT_EQ(lit.color.g, 1.5f * 128.0f / 255.0f);
  EXPECT_EQ(lit.ambient, light->ambientColor);
}

// The cases cover malformed hex, a missing channel, channels below 0 or above 1, and an intensity
// that is text, negative or too large. Each scene has a single component, so the path identifies
// the field alone.
TEST(DirectionalLightFile, ReportsEachBadValueAtItsField) {
  struct Case {
    const char* component;
    const char* expected;
  } cases[] = {
      {R"({"type": "DirectionalLight", "color": "#GG0000"})", "/objects/0/components/0/color"},
      {R"({"type": "DirectionalLight", "color": [1, 0]})", "/objects/0/components/0/color"},
      {R"({"type": "DirectionalLight", "color": [1.2, 0.5, 0.5]})", "/objects/0/components/0/color"},
      {R"({"type": "DirectionalLight", "ambientColor": [0, -0.1, 0]})", "/objects/0/components/0/ambientColor"},
      {R"({"type": "DirectionalLight", "skyColor": [0, 0, 2]})", "/objects/0/components/0/skyColor"},
      {R"({"type": "DirectionalLight", "intensity": "bright"})", "/objects/0/components/0/intensity"},
      {R"({"type": "DirectionalLight", "intensity": -1})", "/objects/0/components/0/intensity"},
      {R"({"type": "DirectionalLight", "intensity": 11})", "/objects/0/components/0/intensity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.component);
    const auto lines = Validate(SceneWith(std::string(R"({"id": "sun", "components": [)") + c.component + "]}"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines.front(), HasSubstr(c.expected));
  }
}

// Only lights that are enabled and on an active object count towards the limit. With two live ones
// the issue is placed on the later object and names the earlier one as the light in use.
TEST(DirectionalLightFile, OneLightPerSceneIsUsed) {
  const struct {
    const char* name;
    const char* objects;
    const char* problem;  // empty for none
  } cases[] = {
      {"one light", R"({"id": "sun", "components": [{"type": "DirectionalLight"}]})", ""},
      {"a second one switched off",
       R"({"id": "sun", "components": [{"type": "DirectionalLight"}]},
          {"id": "moon", "components": [{"type": "DirectionalLight", "enabled": false}]})",
       ""},
      {"a second one on an inactive object",
       R"({"id": "sun", "components": [{"type": "DirectionalLight"}]},
          {"id": "moon", "active": false, "components": [{"type": "DirectionalLight"}]})",
       ""},
      {"two live ones",
       R"({"id": "sun", "components": [{"type": "DirectionalLight"}]},
          {"id": "moon", "components": [{"type": "DirectionalLight"}]})",
       "/objects/1/components/0: a second DirectionalLight in the scene is ignored: the one on 'sun' lights it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = Validate(SceneWith(c.objects));
    // An empty problem text means that the scene must validate with no issues at all.
    if (*c.problem == '\0') {
      EXPECT_THAT(lines, ::testing::IsEmpty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_THAT(lines.front(), HasSubstr(c.problem));
    }
  }
}

// The documented rotation gives the default light's aim, and the fields' defaults its colours, so
// a light added with them changes nothing.
TEST(DirectionalLightAim, DefaultsMatchTheDefaultLight) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Test");
  SceneObject& sun = scene.CreateObject("Sun");
  sun.GetTransform().SetEulerAngles({54.2f, 33.7f, 0.0f});
  const SceneLight authored = SceneLight::Of(&sun.AddComponent<DirectionalLight>());
  const SceneLight fallback = SceneLight::Default();
  // The aim is compared with a tolerance because it is computed from angles, while the colours
  // below must match exactly.
  ExpectNear(authored.toLight, fallback.toLight);
  EXPECT_EQ(authored.color, fallback.color);
  EXPECT_EQ(authored.ambient, fallback.ambient);
  // A null light is valid input and gives the default colour, so a caller can pass on the result
  // of a lookup that found nothing.
  EXPECT_EQ(SceneLight::Of(nullptr).color, fallback.color);
}

// The expected vectors are the reverse of the shining direction: an unturned light shines along
// +z, so toLight is -z. A quarter turn of the parent must give the same aim as the same turn on
// the light itself.
TEST(DirectionalLightAim, FollowsTheWorldRotationNotThePosition) {
  Runtime runtime;
  Scene& scene = runtime.Scenes().CreateScene("Test");
  SceneObject& rig = scene.CreateObject("Rig");
  SceneObject& sun = scene.CreateObject("Sun");
  sun.SetParent(&rig);
  auto& light = sun.AddComponent<DirectionalLight>();
  const struct {
    const char* name;
    Vector3 rigAngles;
    Vector3 ownAngles;
    Vector3 position;
    Vector3 toLight;
  } cases[] = {
      {"unturned: along +z", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, -1}},
      {"tipped down", {0, 0, 0}, {90, 0, 0}, {0, 0, 0}, {0, 1, 0}},
      {"turned right", {0, 0, 0}, {0, 90, 0}, {0, 0, 0}, {-1, 0, 0}},
      {"turned by its parent", {0, 90, 0}, {0, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
      {"moved far away", {0, 0, 0}, {90, 0, 0}, {40, -3, 100}, {0, 1, 0}},
  };
  // The same two objects serve every case, so each pass sets both rotations and the position;
  // otherwise a value from the case before would carry over.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rig.GetTransform().SetEulerAngles(c.rigAngles);
    // Set as local angles so that the parent's turn adds to them. World angles would cancel that
    // turn, and the parent case would no longer show anything.
    sun.GetTransform().SetLocalEulerAngles(c.ownAngles);
    sun.GetTransform().SetPosition(c.position);
    ExpectNear(SceneLight::Of(&light).toLight, c.toLight);
  }
}

class ActiveLight : public TestSupport::RuntimeTest {
protected:
  // Puts each light on an object of its own, so a test can switch off either the component or the
  // whole object without touching the other light.
  DirectionalLight& Light(const char* name) { return scene.CreateObject(name).AddComponent<DirectionalLight>(); }
};

// Goes through the ways a light drops out, a disabled component, an inactive object and a
// destroyed object, and checks that the lookup moves on to the next live light, or to null when
// none is left.
TEST_F(ActiveLight, IsTheFirstLiveOneInLookupOrder) {
  EXPECT_EQ(DirectionalLight::Active(), nullptr);
  DirectionalLight& first = Light("First");
  DirectionalLight& second = Light("Second");
  EXPECT_EQ(DirectionalLight::Active(), &first);
  first.SetEnabled(false);
  EXPECT_EQ(DirectionalLight::Active(), &second);
  second.GetSceneObject().SetActive(false);
  EXPECT_EQ(DirectionalLight::Active(), nullptr);
  // Live again after the second, the first still comes first in lookup order.
  second.GetSceneObject().SetActive(true);
  first.SetEnabled(true);
  EXPECT_EQ(DirectionalLight::Active(), &first);
  runtime.Destroy(first.GetSceneObject());
  // A frame runs before the lookup is checked again, and the reference to the first light must not
  // be used from here on.
  Frames();
  EXPECT_EQ(DirectionalLight::Active(), &second);
}

}  // namespace
}  // namespace Engine
