/*
 * Runs the asset validator over small temporary asset folders and compares the reported lines, in
 * order, with the expected ones. The probe types registered here supply the required references,
 * validation hooks and scene checks that the cases trip. Most cases start from a clean root:
 * Validate writes it, lays the case's changed files over it, calls ValidateAssetRoot and turns the
 * issues into text. The tests of links, folders and a differently named root build their own. Two
 * global counters and the number of live objects show that checking runs no loaded or awake hooks
 * and leaves nothing behind.
 */
#include "platform/assets/validator.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/type_builder.h"
#include "platform/core/scene.h"
#include "support/temp_folder.h"

namespace {

using Engine::Ref;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::StartsWith;

// Raised by the hooks of the probe types below. They are shared by the whole test program, so a
// test that reads them must set them to zero first.
int g_loadedHooks = 0;
int g_awakes = 0;

enum class ProbeMode { Slow = 0, Fast = 1 };

// A record inside a data asset: its problems are reported below the pointer of the list entry that
// holds it, such as /ranges/1/prefab.
struct ProbeRange {
  float min = 0.0f;
  // With this default, an entry that gives only "min": 1 has equal ends and passes the range hook.
  // The case that leaves out prefab relies on that to get a single line.
  float max = 1.0f;
  Ref<Engine::Template> prefab;
};

class ProbeSettings : public Engine::DataAsset {
public:
  int lives = 3;
  // 64 bits wide, so that a case can write 9.223372036854775808e18, which is 2^63 and one more
  // than the field can hold.
  std::int64_t score = 0;
  // Its parts are floats, whose largest value is about 3.4e38; the case with 1e39 is refused at
  // /offset/1, the part and not the whole vector.
  Engine::Vector3 offset{0.0f};
  ProbeMode mode = ProbeMode::Slow;
  std::vector<ProbeRange> ranges;
  // Validation must not get here: the clean-root test expects the counter to stay at zero even
  // though Settings.json is loaded.
  void OnLoaded() override { ++g_loadedHooks; }
};

// Holds nothing but a required reference, so a file with only its type gives exactly one problem.
class ProbeLink : public Engine::DataAsset {
public:
  Ref<ProbeSettings> settings;
};

class ProbePart : public Engine::Component {
public:
  Ref<ProbeSettings> settings;
  float speed = 1.0f;
  Ref<Engine::SceneObject> target;
  Engine::ResponseList<> onHit;
  // Counts wake-ups, which would show that a scene was started and not merely built for checking.
  void Awake() override { ++g_awakes; }
  // Registered as an operation, so it needs a body, but no test here looks for an effect.
  void Hit() {}
};

// Derives from ProbePart in C++, and its registration names that base again, so that the base's
// fields and hook apply to it as well.
class ProbeSpecialPart : public ProbePart {
public:
  int charge = 0;
};

// Has no fields of its own, so a key such as "size" on it is reported as unknown. Its presence on
// a root object is what the level check looks for.
class ProbeEnvironment : public Engine::Component {};

// Counts as a level scene by its name, as the game's level scenes do.
void CheckLevelHasEnvironment(const Engine::Scene& scene, Engine::ValidationContext& context) {
  // The clean root's scene is called Game and has no environment, so without this early return the
  // clean run would report a problem.
  if (!scene.Name().starts_with("Level")) return;
  // Only root objects are asked, so an environment placed under a parent does not satisfy the
  // check. The first one found ends it.
  for (const auto& root : scene.RootObjects()) {
    if (root->GetComponent<ProbeEnvironment>()) return;
  }
  // Given no pointer, so the line names the scene file alone: "assets/scenes/Level1.json: a level
  // scene without an environment root".
  context.Error("a level scene without an environment root");
}

// Unlike the level check, this one walks down from each root, because a hazard may sit at any
// depth, as the lid under the crate does.
void CheckHazardsHaveParts(const Engine::Scene& scene, Engine::ValidationContext& context) {
  for (const auto& root : scene.RootObjects()) {
    root->VisitTree([&](Engine::SceneObject& object) {
      // The tag must be listed in project.json, which is why the changed project files that still
      // expect the clean scenes to pass keep "Hazard" among their tags.
      if (object.CompareTag("Hazard") && !object.GetComponent<ProbePart>()) {
        // Passing the object lets the context work out the pointer: a tagged first object of the
        // file is reported at /objects/0.
        context.ErrorOn(object, "a hazard without a ProbePart");
      }
    });
  }
}

const Engine::TypeRegistration registration([] {
  Engine::RegisterEnum<ProbeMode>("ProbeMode", {{"Slow", 0}, {"Fast", 1}});
  Engine::RegisterRecord<ProbeRange>("ProbeRange")
      .Field("min", &ProbeRange::min)
      .Field("max", &ProbeRange::max)
      .Field("prefab", &ProbeRange::prefab)
      .Required()
      .Validate([](const ProbeRange& range, Engine::ValidationContext& context) {
        // The pointer is relative to the record, and the place of the record is put in front: min
        // 2 and max 1 in the first entry are reported at /ranges/0/max. Equal ends pass.
        if (range.max < range.min) context.ErrorAt("/max", "max is below min");
      });
  Engine::RegisterDataAsset<ProbeSettings>("ProbeSettings")
      .Field("lives", &ProbeSettings::lives)
      .Field("score", &ProbeSettings::score)
      .Field("offset", &ProbeSettings::offset)
      .Field("mode", &ProbeSettings::mode)
      .Field("ranges", &ProbeSettings::ranges)
      .Validate([](const ProbeSettings& settings, Engine::ValidationContext& context) {
        // One life passes and zero fails. If the field itself can't be read, as with "three", only
        // the load error is expected and this hook adds no line.
        if (settings.lives < 1) context.ErrorAt("/lives", "lives must be at least 1");
      });
  // Required() marks the field added just before it. An empty reference is then reported at
  // /settings with the names of the field and the type.
  Engine::RegisterDataAsset<ProbeLink>("ProbeLink").Field("settings", &ProbeLink::settings).Required();
  Engine::RegisterComponent<ProbePart>("ProbePart")
      .Field("settings", &ProbePart::settings)
      .Required()
      .Field("speed", &ProbePart::speed)
      .Field("target", &ProbePart::target)
      .Field("onHit", &ProbePart::onHit)
      .Operation("Hit", &ProbePart::Hit)
      .Validate([](const ProbePart& part, Engine::ValidationContext& context) {
        // Zero is allowed and -1 is not. Components of derived types go through this hook too,
        // ahead of their own.
        if (part.speed < 0.0f) context.ErrorAt("/speed", "speed must not be negative");
      });
  // The base is given by its registered name. Through it a ProbeSpecialPart in JSON accepts
  // settings and speed, and a speed of -2 with a charge of 11 gives two lines, the base's first.
  Engine::RegisterComponent<ProbeSpecialPart>("ProbeSpecialPart")
      .Base("ProbePart")
      .Field("charge", &ProbeSpecialPart::charge)
      .Validate([](const ProbeSpecialPart& part, Engine::ValidationContext& context) {
        // Uses Error without a pointer, so the problem lands on the component itself,
        // /objects/1/components/0, and not on a field. 10 passes, 11 does not.
        if (part.charge > 10) context.Error("charge above 10");
      });
  Engine::RegisterComponent<ProbeEnvironment>("ProbeEnvironment");
  // Scene checks belong to the registry and not to a type. They also cover scenes that the
  // project's build list leaves out, as the case with Level1 shows.
  Engine::TypeRegistry::Instance().AddSceneCheck(&CheckLevelHasEnvironment);
  Engine::TypeRegistry::Instance().AddSceneCheck(&CheckHazardsHaveParts);
});

// A small root with no problems: two data assets, a template with a child, and a scene that
// places a copy of the template.
const std::vector<std::pair<std::string, std::string>> kCleanRoot = {
    {"project.json", R"({"scenes": ["Game"], "tags": ["Hazard"]})"},
    {"data/Settings.json",
     R"({"type": "ProbeSettings", "lives": 3, "ranges": [{"min": 0, "max": 2, "prefab": "prefab:Crate"}]})"},
    {"data/Link.json", R"({"type": "ProbeLink", "settings": "@Settings"})"},
    {"prefabs/Crate.json", R"({"objects": [
        {"id": "crate", "components": [{"type": "ProbePart", "settings": "@Settings"}]},
        {"id": "lid", "parent": "#crate", "tag": "Hazard", "components": [{"type": "ProbePart", "settings": "@Settings"}]}]})"},
    {"scenes/Game.json", R"({"objects": [
        {"id": "world"},
        {"id": "player", "parent": "#world", "components": [
          {"type": "ProbePart", "settings": "@Settings", "target": "#world",
           "onHit": [{"target": "#world", "call": "SetActive", "args": [false]}]}]},
        {"id": "crate1", "template": "Crate", "parent": "#world"}]})"},
};

// Holds plain counts and text, so it stays valid after the temporary folder and the report it came
// from are gone.
struct Problems {
  Engine::ValidationSummary summary;
  std::vector<std::string> lines;
};

// Validates the clean root with some files changed. A change can add a file or take the place of
// one but not remove one, so a case that breaks Crate must also replace the files that use it, or
// expect their lines too.
Problems Validate(const std::vector<std::pair<std::string, std::string>>& changes) {
  TestSupport::TempFolder root;
  for (const auto& [file, text] : kCleanRoot) root.Write(file, text);
  // Must come after the clean files: an entry with the same path is meant to win over the clean
  // text.
  for (const auto& [file, text] : changes) root.Write(file, text);
  Engine::LoadReport report;
  Problems problems;
  problems.summary = Engine::ValidateAssetRoot(root.Root(), report);
  // Keeps the order of the report, which the cases compare as well as the text.
  for (const Engine::LoadIssue& problem : report.Issues()) problems.lines.push_back(problem.Format());
  return problems;
}

TEST(Validator, ChecksACleanRootWithoutRunningIt) {
  g_loadedHooks = 0;
  g_awakes = 0;
  // Compared as a difference because other objects may already be alive in the test program.
  const std::size_t objectsBefore = Engine::Object::LiveCount();
  // No changes, so this is the clean root itself: Settings and Link, the Crate template and the
  // Game scene, which give the counts 2, 1 and 1 below.
  const Problems problems = Validate({});
  // Compares with an empty list instead of asking for the size, so that a failure prints the
  // unexpected lines.
  EXPECT_THAT(problems.lines, ElementsAreArray(std::vector<std::string>{}));
  EXPECT_EQ(problems.summary.dataAssets, 2u);
  EXPECT_EQ(problems.summary.templates, 1u);
  EXPECT_EQ(problems.summary.scenes, 1u);
  EXPECT_EQ(g_loadedHooks, 0) << "data assets' loaded hooks ran";
  EXPECT_EQ(g_awakes, 0) << "components of a checked scene woke up";
  // By now Validate has returned and its report is destroyed, so an object still counted here was
  // kept alive by something else.
  EXPECT_EQ(Engine::Object::LiveCount(), objectsBefore) << "the checked trees outlive the check";
}

struct ProblemCase {
  // Becomes part of the test's name through the naming lambda of the suite, so it must be unique
  // and made of letters and digits.
  const char* name;
  std::vector<std::pair<std::string, std::string>> changes;  // file -> text
  // The complete list of lines in order: a missing line, an extra one or a swapped pair fails the
  // case, and an empty list means no problems.
  std::vector<std::string> expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise print the raw bytes of the struct.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class ValidatorProblems : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(ValidatorProblems, AreReportedWithFileAndPointer) {
  // The folder is created afresh inside Validate for each case, so no case sees the files of
  // another.
  EXPECT_THAT(Validate(GetParam().changes).lines, ElementsAreArray(GetParam().expected));
}

// The player is the second object, so problems of the inserted components have pointers that begin
// with /objects/1/components. It has no copy of Crate, unlike the clean scene.
const char* const kGameWithPart = R"({"objects": [{"id": "world"}, {"id": "player", "components": [%s]}]})";

// Returns the scene with the given JSON as the player's components. The text may hold several,
// separated by commas; the second is then components/1.
std::string GameWithPart(const std::string& component) {
  std::string text = kGameWithPart;
  // A plain replacement of the two characters of the marker, not printf formatting, so a percent
  // sign in the component would be left as it is.
  text.replace(text.find("%s"), 2, component);
  return text;
}

// A template of a crate and a thousand copies of `name` under it.
std::string ThousandCopiesOf(const std::string& name) {
  // The root object is left open here, because each turn of the loop begins by closing the object
  // before it.
  std::string text = R"({"objects": [{"id": "root")";
  for (int i = 0; i < 1000; ++i) {
    // Copies are numbered from c0 but follow the root, so c49 is at /objects/50. Small holds 1 +
    // 1000 * 2 = 2001 objects, as Crate has two. In Big, 49 copies of Small make 98050 objects and
    // the fiftieth makes 100051, past the limit of 100000, so the problem is expected at
    // /objects/50.
    text += R"(}, {"id": "c)" + std::to_string(i) + R"(", "parent": "#root", "template": ")" + name + "\"";
  }
  // Closes the last copy, the list and the document.
  return text + "}]}";
}

// A scene of `count` objects o0, o1, ..., each the child of the one before when `nested`.
std::string ChainOfObjects(int count, bool nested, const std::string& more = "") {
  // o0 is written whatever the count is, so the count must be at least 1 to be true.
  std::string text = R"({"objects": [{"id": "o0"})";
  for (int i = 1; i < count; ++i) {
    text += R"(, {"id": "o)" + std::to_string(i) + "\"";
    // Object i then sits i + 1 deep: with a count of 1001 the last one, at /objects/1000, is the
    // first past the limit of 1000.
    if (nested) text += R"(, "parent": "#o)" + std::to_string(i - 1) + "\"";
    text += "}";
  }
  // The extra text goes inside the list, after the last object, so it must bring its own leading
  // comma.
  return text + more + "]}";
}

// Each case is built to yield only the lines it names. The two template cycles, for instance, also
// replace Game.json and Settings.json, which use Crate in the clean root and would otherwise add
// lines about a template that can't be loaded. Limits are tried from both sides: a chain of 1000
// objects passes and 1001 fails, a screen side of 65536 passes and 65537 fails. Expected lines
// follow the order of the report, for example data before prefabs before scenes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorProblems,
    ::testing::Values(
        ProblemCase{"RequiredReferenceOfADataAsset",
                    {{"data/Link.json", R"({"type": "ProbeLink"})"}},
                    {"assets/data/Link.json: /settings: required reference settings of ProbeLink is empty"}},
        ProblemCase{"RequiredReferenceOfARecordInADataAsset",
                    {{"data/Settings.json",
                      R"({"type": "ProbeSettings", "ranges": [{"prefab": "prefab:Crate"}, {"min": 1}]})"}},
                    {"assets/data/Settings.json: /ranges/1/prefab: required reference prefab of ProbeRange is empty"}},
        // The scene's copy of the template is checked in the template's file only.
        ProblemCase{"RequiredReferenceOfATemplateComponent",
                    {{"prefabs/Crate.json", R"({"objects": [{"id": "crate"},
                        {"id": "lid", "parent": "#crate", "tag": "Hazard", "components": [{"type": "ProbePart"}]}]})"}},
                    {"assets/prefabs/Crate.json: /objects/1/components/0/settings: required reference settings of "
                     "ProbePart is empty"}},
        ProblemCase{"RequiredReferenceOfASceneComponent",
                    {{"scenes/Game.json", GameWithPart(R"({"type": "ProbeEnvironment"}, {"type": "ProbePart"})")}},
                    {"assets/scenes/Game.json: /objects/1/components/1/settings: required reference settings of "
                     "ProbePart is empty"}},
        ProblemCase{"HookOfADataAsset",
                    {{"data/Settings.json", R"({"type": "ProbeSettings", "lives": 0})"}},
                    {"assets/data/Settings.json: /lives: lives must be at least 1"}},
        ProblemCase{"HookOfARecord",
                    {{"data/Settings.json",
                      R"({"type": "ProbeSettings", "ranges": [{"min": 2, "max": 1, "prefab": "prefab:Crate"}]})"}},
                    {"assets/data/Settings.json: /ranges/0/max: max is below min"}},
        ProblemCase{
            "HookOfATemplateComponent",
            {{"prefabs/Crate.json",
              R"({"objects": [{"id": "crate", "components": [{"type": "ProbePart", "settings": "@Settings", "speed": -1}]}]})"}},
            {"assets/prefabs/Crate.json: /objects/0/components/0/speed: speed must not be negative"}},
        ProblemCase{
            "HooksOfABaseTypeAndItsDerivedTypeBaseFirst",
            {{"scenes/Game.json",
              GameWithPart(R"({"type": "ProbeSpecialPart", "settings": "@Settings", "speed": -2, "charge": 11})")}},
            {"assets/scenes/Game.json: /objects/1/components/0/speed: speed must not be negative",
             "assets/scenes/Game.json: /objects/1/components/0: charge above 10"}},
        ProblemCase{"SceneCheckOnASceneOutsideTheBuildList",
                    {{"scenes/Level1.json", R"({"objects": [{"id": "ground"}]})"}},
                    {"assets/scenes/Level1.json: a level scene without an environment root"}},
        ProblemCase{
            "SceneCheckThatFindsNothing",
            {{"scenes/Level1.json", R"({"objects": [{"id": "env", "components": [{"type": "ProbeEnvironment"}]}]})"}},
            {}},
        // A part of a template copy is reported at the object made from the template.
        ProblemCase{"SceneCheckPointingAtObjects",
                    {{"prefabs/Crate.json",
                      R"({"objects": [{"id": "crate"}, {"id": "lid", "parent": "#crate", "tag": "Hazard"}]})"},
                     {"scenes/Game.json", R"({"objects": [{"id": "spikes", "tag": "Hazard"}, {"id": "world"},
                        {"id": "crate1", "template": "Crate", "parent": "#world"}]})"}},
                    {"assets/scenes/Game.json: /objects/0: a hazard without a ProbePart",
                     "assets/scenes/Game.json: /objects/2: a hazard without a ProbePart"}},
        ProblemCase{
            "BuildSceneWithoutAFile",
            {{"project.json", R"({"scenes": ["Game", "Level2"], "tags": ["Hazard"]})"}},
            {"assets/project.json: /scenes/1: the build scene \"Level2\" has no file assets/scenes/Level2.json"}},
        ProblemCase{"BuildSceneListedTwice",
                    {{"project.json", R"({"scenes": ["Game", "Game", "Level2", "Level2"], "tags": ["Hazard"]})"}},
                    {"assets/project.json: /scenes/1: \"Game\" is in the build list twice; scenes load by name, so "
                     "only the first counts",
                     "assets/project.json: /scenes/2: the build scene \"Level2\" has no file assets/scenes/Level2.json",
                     "assets/project.json: /scenes/3: \"Level2\" is in the build list twice; scenes load by name, so "
                     "only the first counts"}},
        ProblemCase{"SceneFileWithoutAnAssetName",
                    {{"scenes/My Level.json", R"({"objects": []})"}},
                    {"assets/scenes/My Level.json: the file name is not an asset name (letters, digits, _ and -, with "
                     "/ between folders)"}},
        // Load errors in one file stop neither the other files' loading nor their checks.
        ProblemCase{
            "LoadErrorsAndChecksOfSeveralFiles",
            {{"data/Settings.json", R"({"type": "ProbeSettings", "lives": "three"})"},
             {"data/Other.json", R"({"type": "ProbeMissing"})"},
             {"prefabs/Crate.json", R"({"objects": [{"id": "crate", "colour": "red"}]})"},
             {"scenes/Game.json", GameWithPart(R"({"type": "ProbePart", "settings": "@Settings", "speed": -1})")},
             {"scenes/Level1.json",
              R"({"objects": [{"id": "ground", "components": [{"type": "ProbeEnvironment", "size": 2}]}]})"}},
            {"assets/data/Other.json: /type: unknown type \"ProbeMissing\"",
             "assets/data/Settings.json: /lives: expected a whole number from -2147483648 to 2147483647, found "
             "the string \"three\"",
             "assets/prefabs/Crate.json: /objects/0/colour: unknown field of a scene object",
             "assets/scenes/Game.json: /objects/1/components/0/speed: speed must not be negative",
             "assets/scenes/Level1.json: /objects/0/components/0/size: unknown field of ProbeEnvironment"}},
        // A half-read file would only add noise: no "required reference is empty" after the reason.
        ProblemCase{"NoAuthoringChecksOnAFileWithLoadErrors",
                    {{"data/Link.json", R"({"type": "ProbeLink", "settings": "@Missing"})"},
                     {"scenes/Level1.json", R"({"objects": [{"id": "ground", "parent": "#sky"}]})"}},
                    {"assets/data/Link.json: /settings: no data asset named \"Missing\"",
                     "assets/scenes/Level1.json: /objects/0/parent: no object with id \"sky\" in this file"}},
        ProblemCase{"WholeNumberJustBeyondTheRangeWrittenAsAFloat",
                    {{"data/Settings.json", R"({"type": "ProbeSettings", "score": 9.223372036854775808e18})"}},
                    {"assets/data/Settings.json: /score: expected a whole number from -9223372036854775808 to "
                     "9223372036854775807, found the number 9.223372036854776e+18"}},
        ProblemCase{"VectorComponentTooLargeForAFloat",
                    {{"data/Settings.json", R"({"type": "ProbeSettings", "offset": [0, 1e39, 0]})"}},
                    {"assets/data/Settings.json: /offset/1: expected a number that fits a float, found the number "
                     "1e+39"}},
        ProblemCase{"ScaleTooLargeForAFloat",
                    {{"scenes/Level1.json",
                      R"({"objects": [{"id": "env", "scale": 1e39, "components": [{"type": "ProbeEnvironment"}]}]})"}},
                    {"assets/scenes/Level1.json: /objects/0/scale: expected a number that fits a float, found the "
                     "number 1e+39"}},
        // A template that exists but is refused is named as such, not as missing.
        ProblemCase{"CopiesOfATemplateThatIsRefused",
                    {{"prefabs/Crate.json", R"({"objects": [{"id": "crate", "colour": "red"}]})"}},
                    {"assets/data/Settings.json: /ranges/0/prefab: no loaded template named \"Crate\": its file is "
                     "missing or has errors of its own",
                     "assets/prefabs/Crate.json: /objects/0/colour: unknown field of a scene object",
                     "assets/scenes/Game.json: /objects/2/template: no loaded template named \"Crate\": its file is "
                     "missing or has errors of its own"}},
        ProblemCase{"TemplatesThatContainEachOther",
                    {{"prefabs/Crate.json", R"({"objects": [{"id": "crate", "template": "Box"}]})"},
                     {"prefabs/Box.json", R"({"objects": [{"id": "box", "template": "Crate"}]})"},
                     {"scenes/Game.json", R"({"objects": [{"id": "world"}]})"},
                     {"data/Settings.json", R"({"type": "ProbeSettings"})"}},
                    {"assets/prefabs/Crate.json: /objects/0/template: a cycle of templates, each holding a copy of "
                     "the next: \"Box\" → \"Crate\" → \"Box\""}},
        ProblemCase{"TemplateInItself",
                    {{"prefabs/Crate.json", R"({"objects": [{"id": "crate"}, {"id": "inner", "template": "Crate", "parent": "#crate"}]})"},
                     {"scenes/Game.json", R"({"objects": [{"id": "world"}]})"},
                     {"data/Settings.json", R"({"type": "ProbeSettings"})"}},
                    {"assets/prefabs/Crate.json: /objects/1/template: a cycle of templates, each holding a copy of "
                     "the next: \"Crate\" → \"Crate\""}},
        // Refused before the copies are made: Big would hold a million objects.
        ProblemCase{"NestedTemplatesPastTheObjectLimit",
                    {{"prefabs/Small.json", ThousandCopiesOf("Crate")},
                     {"prefabs/Big.json", ThousandCopiesOf("Small")},
                     {"prefabs/Bigger.json", ThousandCopiesOf("Big")}},
                    {"assets/prefabs/Big.json: /objects/50/template: this copy of \"Small\" (2001 objects: Small → "
                     "Crate) takes the file past the 100000 objects one template or scene may hold"}},
        ProblemCase{"PlainObjectsPastTheObjectLimit",
                    {{"scenes/Game.json", ChainOfObjects(100001, false)}},
                    {"assets/scenes/Game.json: /objects/100000: this object takes the file past the 100000 objects one "
                     "template or scene may hold"}},
        ProblemCase{"HierarchyAtTheDepthLimit", {{"scenes/Game.json", ChainOfObjects(1000, true)}}, {}},
        ProblemCase{"HierarchyPastTheDepthLimit",
                    {{"scenes/Game.json", ChainOfObjects(1001, true)}},
                    {"assets/scenes/Game.json: /objects/1000/parent: this object reaches 1001 objects deep, parent "
                     "under parent; a template or scene may be at most 1000 deep"}},
        // The crate is two deep: under a chain of 999 its lid is at 1001.
        ProblemCase{"TemplateCopyPastTheDepthLimit",
                    {{"scenes/Game.json", ChainOfObjects(999, true, R"(, {"id": "crate", "template": "Crate", "parent": "#o998"})")}},
                    {"assets/scenes/Game.json: /objects/999/template: this copy of \"Crate\" reaches 1001 objects "
                     "deep, parent under parent; a template or scene may be at most 1000 deep"}},
        // Checks of templates and scenes would only repeat that the project's tags are unknown.
        ProblemCase{"BrokenProjectFile",
                    {{"project.json", R"({"scenes": ["Game"], "tags": ["Hazard", )"}},
                    {"assets/project.json: not valid JSON: parse error at line 1, column 41: syntax error while "
                     "parsing value - unexpected end of input; expected '[', '{', or a literal",
                     "assets/project.json: the templates and scenes are checked once this file reads"}},
        ProblemCase{"ScreenOfAFraction",
                    {{"project.json", R"({"scenes": ["Game"], "tags": ["Hazard"], "screen": [1080.5, 1920]})"}},
                    {"assets/project.json: /screen: the screen is [width, height] in whole pixels, each from 1 to "
                     "65536, found '[1080.5,1920]'"}},
        ProblemCase{"ScreenPastAnInt",
                    {{"project.json", R"({"scenes": ["Game"], "tags": ["Hazard"], "screen": [2147483647, 1920]})"}},
                    {"assets/project.json: /screen: the screen is [width, height] in whole pixels, each from 1 to "
                     "65536, found '[2147483647,1920]'"}},
        ProblemCase{"ScreenPastTheMost",
                    {{"project.json", R"({"scenes": ["Game"], "tags": ["Hazard"], "screen": [65537, 5]})"}},
                    {"assets/project.json: /screen: the screen is [width, height] in whole pixels, each from 1 to "
                     "65536, found '[65537,5]'"}},
        ProblemCase{"ScreenOfTheMost",
                    {{"project.json", R"({"scenes": ["Game"], "tags": ["Hazard"], "screen": [65536, 1]})"}}, {}}),
    [](const ::testing::TestParamInfo<ProblemCase>& param) { return std::string(param.param.name); });

// The hints at unknown tags and layers name the project file of the root in use.
TEST(Validator, HintsNameTheProjectFileOfTheRootInUse) {
  TestSupport::TempFolder root;
  // The path climbs out of the temporary root, so pack is a folder beside it. The project lists
  // neither tags nor layers, which leaves both names used in the scene unknown.
  root.Write("../pack/project.json", R"({"scenes": ["Game"]})");
  root.Write("../pack/scenes/Game.json", R"({"objects": [{"id": "world", "tag": "Enemy", "layer": "Water"}]})");
  Engine::LoadReport report;
  // Validates the sibling folder, not the temporary root itself, so a hint with a fixed "assets/"
  // in it would fail the test.
  Engine::ValidateAssetRoot(root.Root().parent_path() / "pack", report);
  std::vector<std::string> lines;
  for (const Engine::LoadIssue& problem : report.Issues()) lines.push_back(problem.Format());
  // Both problems belong to the same object, so an unknown tag must not stop the layer from being
  // checked.
  EXPECT_THAT(lines, ElementsAre("pack/scenes/Game.json: /objects/0/tag: unknown tag \"Enemy\" (add it to the tags of "
                                 "pack/project.json)",
                                 "pack/scenes/Game.json: /objects/0/layer: expected a layer name from pack/project.json "
                                 "or a number from 0 to 31, found the string \"Water\""));
}

// Links are followed inside the root only, and a linked folder is named instead of passed over.
TEST(Validator, RefusesLinksOutOfTheRootWithALine) {
  TestSupport::TempFolder root;
  // Comes before the links are made, because create_symlink needs the data and prefabs folders to
  // exist. It also means that any line reported later comes from a link.
  for (const auto& [file, text] : kCleanRoot) root.Write(file, text);
  // Valid data on purpose: if the validator did read it through a link, it would find no fault in
  // the contents, and the expected refusal would be missing.
  root.Write("../outside/Stolen.json", R"({"type": "ProbeSettings"})");
  root.Write("../outside/more/Other.json", R"({"type": "ProbeSettings"})");
  const std::filesystem::path data = root.Root() / "data";
  std::filesystem::create_symlink(root.Root().parent_path() / "outside" / "Stolen.json", data / "Stolen.json");
  std::filesystem::create_symlink(root.Root().parent_path() / "outside" / "more", data / "more");
  // A relative target is resolved from the folder that holds the link, so two steps up from
  // prefabs lead to the folder above the root.
  std::filesystem::create_symlink("../../outside/Stolen.json", root.Root() / "prefabs" / "Relative.json");
  // Expected to give no line at all, since its target lies below the root.
  std::filesystem::create_symlink(data / "Settings.json", data / "Same.json");  // inside: read
  Engine::LoadReport report;
  Engine::ValidateAssetRoot(root.Root(), report);
  std::vector<std::string> lines;
  for (const Engine::LoadIssue& problem : report.Issues()) lines.push_back(problem.Format());
  // The full path of the temporary folder differs between runs, so the lines about linked files
  // are matched by their beginning and this ending, with the path left open in between.
  const std::string outside = "outside/Stolen.json\", outside the asset root; files are only read from below it";
  // Three lines for four links, in the order of their paths; the capital in Stolen.json sorts
  // ahead of more.
  EXPECT_THAT(lines, ElementsAre(AllOf(StartsWith("assets/data/Stolen.json: a link to \""), EndsWith(outside)),
                                 "assets/data/more: a link to a folder, which is not searched: put the files "
                                 "themselves below the asset root",
                                 AllOf(StartsWith("assets/prefabs/Relative.json: a link to \""), EndsWith(outside))));
}

// A folder where a file is read is named as a folder, not as a missing file, and a folder named
// as a file is not searched for more files.
struct FolderCase {
  // Used for the test's name as well, under the same limits as the names of the other suite.
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // file -> text
  // Created as folders under the root, although each has the name of a file the validator would
  // read.
  std::vector<std::string> folders;
  std::vector<std::string> expected;
};
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

// A suite of its own because its cases start from an empty root. The clean files would take the
// very paths that have to be folders here.
class ValidatorFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ValidatorFolders, AreNamedAsFolders) {
  TestSupport::TempFolder root;
  for (const auto& [file, text] : GetParam().files) root.Write(file, text);
  // Makes missing parent folders too, so a case can name prefabs/Crate.json without writing
  // anything else to prefabs.
  for (const std::string& folder : GetParam().folders) std::filesystem::create_directories(root.Root() / folder);
  Engine::LoadReport report;
  Engine::ValidateAssetRoot(root.Root(), report);
  std::vector<std::string> lines;
  for (const Engine::LoadIssue& problem : report.Issues()) lines.push_back(problem.Format());
  EXPECT_THAT(lines, ElementsAreArray(GetParam().expected));
}

// In the second case Settings.json becomes a folder simply because a file is written below it.
// Level1 is in the build list and Extra is not, yet both are named as folders, and Level1 gets no
// second line about a missing scene file. The scene that copies Crate still reports that no such
// template was loaded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidatorFolders,
    ::testing::Values(
        FolderCase{"ProjectFile",
                   {},
                   {"project.json"},
                   {"assets/project.json: a folder, not a file",
                    "assets/project.json: the templates and scenes are checked once this file reads"}},
        FolderCase{"AssetFiles",
                   {{"project.json", R"({"scenes": ["Game", "Level1"]})"},
                    {"scenes/Game.json", R"({"objects": [{"id": "crate1", "template": "Crate"}]})"},
                    {"data/Settings.json/Inner.json", R"({"type": "ProbeSettings"})"}},
                   {"scenes/Level1.json", "scenes/Extra.json", "prefabs/Crate.json"},
                   {"assets/data/Settings.json: a folder, not a file", "assets/prefabs/Crate.json: a folder, not a file",
                    "assets/scenes/Extra.json: a folder, not a file",
                    "assets/scenes/Game.json: /objects/0/template: no loaded template named \"Crate\": its file is "
                    "missing or has errors of its own",
                    "assets/scenes/Level1.json: a folder, not a file"}}),
    [](const ::testing::TestParamInfo<FolderCase>& param) { return std::string(param.param.name); });

}  // namespace
