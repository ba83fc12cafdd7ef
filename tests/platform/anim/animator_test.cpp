/*
 * Checks the named triggers and bools of an animator, without a controller that would act on them.
 * Most tests declare parameters in code on a live object, call the setters and getters, and look
 * at values, kinds and log lines. One test loads the same declarations from a scene file and
 * changes them through an authored event, and the last runs the type's validation on a faulty
 * list. Throughout, declarations give the starting values, while calls change only the state of
 * that one animator.
 */
#include "platform/anim/animator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "../assets/test_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/template.h"
#include "support/runtime_fixture.h"
#include "support/temp_folder.h"

using ::testing::HasSubstr;
using namespace Engine;
using Kind = AnimatorParameterKind;
using TestSupport::RuntimeTest;
using TestSupport::TempFolder;

namespace {

// Gives the tests a running scene and an animator with one trigger, one bool that starts off and
// one that starts on.
class AnimatorParameters : public RuntimeTest {
protected:
  // The character's animator as the game needs it, plus a bool that starts on.
  Animator& MakeAnimator() {
    SceneObject& object = scene.CreateObject("Hero");
    // Inactive while the parameters are filled in, so the animator wakes with its declarations
    // already there.
    object.SetActive(false);
    auto& animator = object.AddComponent<Animator>();
    animator.parameters = {{"Throw", Kind::Trigger}, {"isWalking", Kind::Bool, false}, {"grounded", Kind::Bool, true}};
    object.SetActive(true);
    return animator;
  }
};

// Setting a trigger twice leaves it set once, not counted: one ConsumeTrigger clears it and the
// next one returns false.
TEST_F(AnimatorParameters, TriggersStaySetUntilResetOrConsumed) {
  Animator& animator = MakeAnimator();
  EXPECT_FALSE(animator.IsTriggerSet("Throw"));
  animator.SetTrigger("Throw");
  animator.SetTrigger("Throw");
  EXPECT_TRUE(animator.IsTriggerSet("Throw"));
  // Frames alone must not clear a trigger, since this animator has no transition that could use
  // it.
  Frames(3);
  EXPECT_TRUE(animator.IsTriggerSet("Throw")) << "nothing consumes it without a transition";
  animator.ResetTrigger("Throw");
  EXPECT_FALSE(animator.IsTriggerSet("Throw"));

  animator.SetTrigger("Throw");
  EXPECT_TRUE(animator.ConsumeTrigger("Throw"));
  EXPECT_FALSE(animator.IsTriggerSet("Throw"));
  EXPECT_FALSE(animator.ConsumeTrigger("Throw")) << "one set, one consumption";
}

// The two bools start with opposite values and are both flipped, so a getter that ignored the
// default or the set value would fail on one of them.
TEST_F(AnimatorParameters, BoolsStartAtTheirDeclaredDefaultAndKeepWhatIsSet) {
  Animator& animator = MakeAnimator();
  EXPECT_FALSE(animator.GetBool("isWalking"));
  EXPECT_TRUE(animator.GetBool("grounded"));
  animator.SetBool("isWalking", true);
  animator.SetBool("grounded", false);
  EXPECT_TRUE(animator.GetBool("isWalking"));
  EXPECT_FALSE(animator.GetBool("grounded"));
  animator.SetBool("isWalking", false);
  EXPECT_FALSE(animator.GetBool("isWalking"));
}

// The cases share one animator and their order matters. The four calls that only read, reset or
// consume come first and must leave the name unknown; the two sets come last and create it with
// the kind of the call.
TEST_F(AnimatorParameters, UndeclaredNamesAreCreatedByTheirFirstSetOnly) {
  Animator& animator = MakeAnimator();
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* name;
    std::optional<Kind> kind;
  };
  const Case cases[] = {
      {"a read", [&] { (void)animator.GetBool("isRunning"); }, "isRunning", std::nullopt},
      {"a trigger read", [&] { (void)animator.IsTriggerSet("Jump"); }, "Jump", std::nullopt},
      {"a reset", [&] { animator.ResetTrigger("Jump"); }, "Jump", std::nullopt},
      {"a consumption", [&] { (void)animator.ConsumeTrigger("Jump"); }, "Jump", std::nullopt},
      {"a trigger set", [&] { animator.SetTrigger("Jump"); }, "Jump", Kind::Trigger},
      {"a bool set", [&] { animator.SetBool("isRunning", true); }, "isRunning", Kind::Bool},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.call();
    // KindOf gives an empty optional for a name that is not known, which the first four cases
    // expect.
    EXPECT_EQ(animator.KindOf(c.name), c.kind);
  }
  EXPECT_TRUE(animator.IsTriggerSet("Jump"));
  EXPECT_TRUE(animator.GetBool("isRunning"));
}

// A name keeps the kind it was declared with. Calls of the other kind leave its value alone, reads
// of the other kind give false, and only the first such call on a parameter writes a log line.
TEST_F(AnimatorParameters, ACallOfTheOtherKindChangesNothingAndIsReportedOnce) {
  Animator& animator = MakeAnimator();
  LogCapture capture;
  animator.SetTrigger("Throw");
  animator.SetBool("Throw", false);
  animator.SetBool("Throw", false);
  EXPECT_FALSE(animator.GetBool("Throw"));
  EXPECT_TRUE(animator.IsTriggerSet("Throw"));
  animator.SetTrigger("isWalking");
  EXPECT_FALSE(animator.IsTriggerSet("isWalking"));
  EXPECT_EQ(animator.KindOf("isWalking"), Kind::Bool);

  // Two lines for two parameters: the repeated SetBool and the two mismatched reads add none.
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("'Hero'"));
  EXPECT_THAT(capture.Lines()[0].message, HasSubstr("SetBool wants a bool but parameter 'Throw' is a trigger"));
  EXPECT_THAT(capture.Lines()[1].message, HasSubstr("parameter 'isWalking' is a bool"));
}

// The declarations disagree in both kind and default, so the result shows which entry was used: a
// bool that reads true can only come from the first.
TEST_F(AnimatorParameters, TheFirstDeclarationOfANameWins) {
  SceneObject& object = scene.CreateObject("Twice");
  auto& animator = object.AddComponent<Animator>();
  animator.parameters = {{"Throw", Kind::Bool, true}, {"Throw", Kind::Trigger}};
  EXPECT_EQ(animator.KindOf("Throw"), Kind::Bool);
  EXPECT_TRUE(animator.GetBool("Throw"));
}

// Each change made before the copy has its own check: the set trigger is unset again, "grounded"
// is back at its default of true, and "extra", which was only created by a call, is unknown to the
// copy.
TEST_F(AnimatorParameters, CopiesStartFromTheDeclarations) {
  Animator& animator = MakeAnimator();
  animator.SetTrigger("Throw");
  animator.SetBool("grounded", false);
  animator.SetBool("extra", true);
  SceneObject* copy = Instantiate(animator.GetSceneObject());
  ASSERT_NE(copy, nullptr);
  auto* copied = copy->GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->IsTriggerSet("Throw"));
  EXPECT_TRUE(copied->GetBool("grounded"));
  EXPECT_FALSE(copied->KindOf("extra"));
}

// Works on asset files in a temporary folder. The folder is declared before the database because
// the database is built from its root.
class AuthoredAnimator : public ::testing::Test {
protected:
  TempFolder assets;
  AssetDatabase database{assets.Root()};
};

// The button's three calls name the animator by object id and component type. Each one changes a
// value from its declared default, so the checks before and after Invoke show that the calls
// arrived with their arguments.
TEST_F(AuthoredAnimator, ParametersAndCallsComeFromSceneFiles) {
  assets.Write("project.json", R"({"scenes": ["Game"]})");
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "hero", "name": "Hero", "components": [{"type": "Animator", "parameters": [
      {"name": "Throw", "kind": "trigger"}, {"name": "isWalking", "kind": "bool", "default": false},
      {"name": "grounded", "kind": "bool", "default": true}]}]},
    {"id": "button", "name": "Button", "components": [{"type": "TestThrower", "onThrow": [
      {"target": "#hero/Animator", "call": "SetTrigger", "args": ["Throw"]},
      {"target": "#hero/Animator", "call": "SetBool", "args": ["isWalking", true]},
      {"target": "#hero/Animator", "call": "SetBool", "args": ["grounded", false]}]}]}
  ]})");
  LoadReport report;
  ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  // The runtime can load "Game" by name only once the database has registered its scenes, so this
  // comes before LoadScene.
  database.RegisterSceneFactories(runtime.Scenes());
  runtime.Scenes().LoadScene("Game");
  // One frame is run before the scene is looked up, so that the requested load can take effect.
  runtime.Frame(1.0 / 60.0);
  Scene* game = runtime.Scenes().GetSceneByName("Game");
  ASSERT_NE(game, nullptr);
  auto* animator = game->FindObject("Hero")->GetComponent<Animator>();
  ASSERT_NE(animator, nullptr);
  EXPECT_EQ(animator->KindOf("Throw"), Kind::Trigger);
  EXPECT_FALSE(animator->IsTriggerSet("Throw"));
  EXPECT_FALSE(animator->GetBool("isWalking"));
  EXPECT_TRUE(animator->GetBool("grounded"));

  // Stands in for the button's own use: the event is invoked directly and runs its calls at once,
  // with no frame before the checks.
  game->FindObject("Button")->GetComponent<AssetTests::Thrower>()->onThrow.Invoke();
  EXPECT_TRUE(animator->IsTriggerSet("Throw"));
  EXPECT_TRUE(animator->GetBool("isWalking"));
  EXPECT_FALSE(animator->GetBool("grounded"));
}

// Entries 1, 2 and 3 are each wrong in one way: an empty name, a name already used, and a default
// on a trigger. Entries 0 and 4 are valid and must stay out of the report.
TEST(AnimatorValidation, ReportsEmptyAndRepeatedNamesAndDefaultsOnTriggers) {
  Animator animator;
  animator.parameters = {{"Throw", Kind::Trigger},
                         {"", Kind::Bool},
                         {"Throw", Kind::Bool},
                         {"Spin", Kind::Trigger, true},
                         {"isWalking", Kind::Bool, true}};
  const TypeInfo* type = TypeRegistry::Instance().Find("Animator");
  ASSERT_TRUE(type && type->validate);
  LoadReport report;
  // The pointer passed here is the component's place in the scene file. The validator adds the
  // path below it, such as /parameters/1/name.
  ValidationContext context(report, "assets/scenes/Game.json", "/objects/0/components/0");
  type->validate(static_cast<const Object*>(&animator), context);
  ASSERT_EQ(report.Count(), 3u) << report.Format();
  EXPECT_EQ(report.Issues()[0].pointer, "/objects/0/components/0/parameters/1/name");
  // The repeat is reported at the later entry, not at the first one, which is the declaration that
  // counts.
  EXPECT_EQ(report.Issues()[1].pointer, "/objects/0/components/0/parameters/2/name");
  EXPECT_THAT(report.Issues()[1].message, HasSubstr("declared twice"));
  EXPECT_EQ(report.Issues()[2].pointer, "/objects/0/components/0/parameters/3/default");
}

}  // namespace
