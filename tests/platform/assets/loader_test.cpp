/*
 * Writes small asset folders to disk, loads them and checks the objects, the calls and the problem
 * texts that result. The fixture prepares a project, two data assets and a template; a test may
 * add files, then loads the database, then reads scenes either straight into an ObjectTree or
 * through a Runtime's scene factories. Operations and loaded hooks of the test types leave lines
 * in the shared Calls() list, so tests clear it just before the step they measure. Refusals are
 * checked from both sides: the message names its place, and nothing of the refused file remains.
 */
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/asset_name.h"
#include "platform/assets/field_codec.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "support/runtime_fixture.h"
#include "support/temp_folder.h"
#include "test_types.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace Engine;
using AssetTests::Calls;
using AssetTests::Deck;
using AssetTests::Suit;
using AssetTests::Thrower;
using TestSupport::TempFolder;

namespace {

// A layer's number is its place in the list, empty names included: "Default" is 0 and "Cards" is
// 6, which the template test expects. Game and Level1 are the scene names the tests load, and
// "Card" is the one tag they may use.
const char* kProject = R"({
  "scenes": ["Game", "Level1"],
  "tags": ["Card"],
  "layers": ["Default", "", "", "", "", "", "Cards"]
})";

// GoogleTest builds a new fixture for each test, so a test starts with its own folder and an
// unloaded database. Loading is left to the test, because files added under data or prefabs must
// be there before LoadAll reads them.
class Loader : public ::testing::Test {
protected:
  // Calls() outlives a single test, so it is emptied first. The files lean on one another: Main
  // refers to Spare, and the Card template refers to Main and to its own child "blade". Changing a
  // name here means changing the references and the expected texts in the tests below.
  Loader() {
    Calls().clear();
    assets.Write("project.json", kProject);
    assets.Write("data/Main.json", R"({"type": "TestDeck", "count": 40, "next": "@Spare", "cardTemplate": "prefab:Card"})");
    assets.Write("data/Spare.json", R"({"type": "TestDeck", "suit": "Joker"})");
    assets.Write("prefabs/Card.json", R"({"objects": [
      {"id": "card", "tag": "Card", "layer": "Cards", "components": [
        {"type": "TestThrower", "deck": "@Main", "target": "#blade", "hand": "#blade/Transform",
         "onThrow": [{"target": "#blade", "call": "SetActive", "args": [false]}]}]},
      {"id": "blade", "parent": "#card", "position": [0, 0.5, 0]}
    ]})");
  }

  // Loads the asset root; the test fails with every problem when it does not load.
  void Load() {
    LoadReport report;
    ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  }

  // Reads the scene without a Runtime, so a test can look at the report and the tree directly. The
  // text replaces any earlier Level1.json and stays on disk afterwards; the test of a refused
  // scene uses this to plant a bad file. Problems in the report therefore begin with
  // "assets/scenes/Level1.json".
  LoadReport ReadSceneText(const std::string& text, ObjectTree& tree) {
    assets.Write("scenes/Level1.json", text);
    LoadReport report;
    database.ReadScene("Level1", tree, report);
    return report;
  }

  TempFolder assets;
  // Must stay declared after the folder: members are built in order of declaration, and this one
  // takes the folder's root. It is also destroyed first, while the folder still exists.
  AssetDatabase database{assets.Root()};
};

TEST_F(Loader, EveryFieldKindReadsAndWritesBack) {
  Load();
  struct Case {
    const char* field;
    const char* authored;
    const char* written;  // null: the same as authored
  };
  // Values are chosen at the edges of each type. 9007199254740993 is one more than 2 to the 53rd,
  // so it would change if it passed through a double. In the tint "#FF000080" the last byte is
  // 128, and 128/255 held as a float widens to 0.501960813999176. A colour of three parts gains a
  // full alpha, 1.0 or 255. The letter 955 is written as a character, but 55296 is half of a
  // surrogate pair, which cannot stand alone in UTF-8, so it stays a number.
  const Case cases[] = {
      {"flag", "true", nullptr},
      {"tiny", "-128", nullptr},
      {"small", "65535", nullptr},
      {"number", "-7", nullptr},
      {"big", "9007199254740993", nullptr},
      {"speed", "0.5", nullptr},
      {"precise", "0.1", nullptr},
      {"label", R"("hello")", nullptr},
      {"aim", "[1, 2]", "[1.0, 2.0]"},
      {"offset", "[1, 2, 3]", "[1.0, 2.0, 3.0]"},
      {"weights", "[1, 2, 3, 4]", "[1.0, 2.0, 3.0, 4.0]"},
      {"spin", "[0, 90, 0]", "[0.0, 90.0, 0.0]"},
      {"tint", R"("#FF000080")", "[1.0, 0.0, 0.0, 0.501960813999176]"},
      {"tint", "[0.5, 0.25, 1]", "[0.5, 0.25, 1.0, 1.0]"},
      {"shade", R"("#FF000080")", "[255, 0, 0, 128]"},
      {"shade", "[1, 2, 3]", "[1, 2, 3, 255]"},
      {"letter", R"("Z")", nullptr},
      {"letter", R"("\u00e9")", nullptr},
      {"letter", "955", R"("\u03bb")"},
      {"letter", "55296", nullptr},
      {"switches", "[true, false, true]", nullptr},
      {"suit", R"("Joker")", nullptr},
      {"suit", "0", R"("Hearts")"},
      {"steps", "[0.5, 1.5]", nullptr},
      {"reward", R"({"coins": 5, "decks": ["@Spare", null]})", R"({"coins":5,"decks":["@Spare",null]})"},
      {"deck", R"("@Main")", nullptr},
      {"target", R"("#other")", nullptr},
      {"partner", R"("#other/TestThrower")", nullptr},
      {"hand", R"("#other/Transform")", nullptr},
      {"cardTemplate", R"("prefab:Card")", nullptr},
      {"onScore", R"([{"target":"#other/TestThrower","call":"Score"},{"target":"@Main","call":"Shuffle","enabled":false}])",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.authored);
    ObjectTree tree;
    // The tested object comes first, so it is roots[0], and "other" follows it. The reference
    // cases thus also show that a field may name an object further down the file.
    const std::string scene = std::string(R"({"objects": [{"id": "thrower", "components": [{"type": "TestThrower", ")") +
                              c.field + "\": " + c.authored + R"(}]}, {"id": "other", "components": [{"type": "TestThrower"}]}]})";
    const LoadReport report = ReadSceneText(scene, tree);
    ASSERT_FALSE(report.HasErrors()) << report.Format();
    const auto* thrower = tree.roots[0]->GetComponent<Thrower>();
    const TypeInfo* type = TypeRegistry::Instance().Find("TestThrower");
    const FieldInfo* field = TypeRegistry::Instance().FindField(*type, c.field);
    // The field's own writer turns the loaded value back into JSON. The result is compared as
    // parsed JSON rather than as text, so spacing and the way a character is escaped do not
    // matter.
    const Json written = field->write(static_cast<const Object*>(thrower));
    EXPECT_EQ(written, Json::parse(c.written ? c.written : c.authored));
  }
}

TEST_F(Loader, ReferencesResolveAndResponsesReachTheirTargets) {
  Load();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  // Written after Load and after the factories are registered: a scene's file is read when the
  // scene is loaded, not with the other assets. The player refers to "ai", which stands later in
  // the file, by object and by component.
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "player", "name": "Player", "components": [{"type": "TestThrower", "deck": "@Main", "partner": "#ai/TestThrower",
      "target": "#ai", "cardTemplate": "prefab:Card",
      "onThrow": [{"target": "#ai/TestThrower", "call": "Hit"}, {"target": "@Spare", "call": "Deal", "args": [3, "ai"]},
                  {"target": "#ai", "call": "SetActive", "args": [false]}],
      "onScore": [{"target": "#ai/TestThrower", "call": "Score"}, {"target": "#ai/TestThrower", "call": "Score", "args": [100]}]}]},
    {"id": "ai", "name": "Opponent", "components": [{"type": "TestThrower", "deck": "@Spare"}]}
  ]})");
  runtime.Scenes().LoadScene("Game");
  runtime.Frame(1.0 / 60.0);
  Scene* game = runtime.Scenes().GetSceneByName("Game");
  ASSERT_NE(game, nullptr);
  auto* player = game->FindObject("Player")->GetComponent<Thrower>();
  SceneObject* ai = game->FindObject("Opponent");
  // These compare addresses, not contents: a reference must lead to the very object in the scene,
  // or to the one asset or template the database holds, and not to an equal copy.
  EXPECT_EQ(player->partner.Get(), ai->GetComponent<Thrower>());
  EXPECT_EQ(player->target.Get(), ai);
  EXPECT_EQ(player->deck.Get(), database.Get<Deck>("Main"));
  EXPECT_EQ(database.Get<Deck>("Main")->next.Get(), database.Get<Deck>("Spare"));
  EXPECT_EQ(database.Get<Deck>("Spare")->suit, Suit::Joker);
  EXPECT_EQ(player->cardTemplate.Get(), database.FindTemplate("Card"));

  Calls().clear();
  player->onThrow.Invoke();
  player->onScore.Invoke(7);
  // Responses run in the order they are authored. The first onScore response has no "args" and
  // receives the 7 given to Invoke; the second has its own and gets 100 instead. SetActive leaves
  // no line in Calls(), so its effect is checked on the object below.
  EXPECT_THAT(Calls(), ElementsAre("Opponent.Hit", "Spare.Deal 3 ai", "Opponent.Score 7", "Opponent.Score 100"));
  EXPECT_FALSE(ai->ActiveSelf());
}

// A scene loaded again is a fresh copy of what its file made: references between its objects
// point into the new copy, and a file written in between is what the next load shows.
TEST_F(Loader, SceneLoadedAgainIsFreshAndFollowsItsFile) {
  Load();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  const std::string game = R"({"objects": [
    {"id": "player", "name": "Player", "components": [{"type": "TestThrower", "partner": "#ai/TestThrower",
      "target": "#ai", "hand": "#hand/Transform", "onThrow": [{"target": "#ai/TestThrower", "call": "Hit"}]}]},
    {"id": "host", "name": "Host", "components": [{"type": "TestThrower",
      "onThrow": [{"target": "#host/TestThrower", "call": "Greet", "args": ["#ai"]}]}]},
    {"id": "hand", "name": "Hand", "parent": "#player", "position": [1, 2, 3]},
    {"id": "ai", "name": "Opponent", "components": [{"type": "TestThrower", "label": "first"}]}
  ]})";
  assets.Write("scenes/Game.json", game);
  assets.Write("scenes/Level1.json", R"({"objects": [{"id": "level"}]})");
  struct Step {
    bool rewrite;       // the file is written again before this load
    const char* label;  // the opponent's label then
  };
  // The first two steps load an unchanged file twice, the third follows a rewrite, and the fourth
  // repeats the rewritten file without touching it. That covers both a repeated load and a changed
  // file, and shows that the change lasts beyond the load that first met it.
  const Step steps[] = {{false, "first"}, {false, "first"}, {true, "second, longer"}, {false, "second, longer"}};
  std::vector<const Thrower*> seen;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.rewrite) {
      std::string text = game;
      // Each rewrite starts from the original text, where "first" occurs only as the opponent's
      // label; 5 is the length of that word. The new label also makes the file nine bytes longer.
      text.replace(text.find("first"), 5, step.label);
      assets.Write("scenes/Game.json", text);
    }
    // Another scene in between, so the game scene is gone before it comes again.
    runtime.Scenes().LoadScene("Level1");
    runtime.Frame(1.0 / 60.0);
    runtime.Scenes().LoadScene("Game");
    runtime.Frame(1.0 / 60.0);
    Scene* loaded = runtime.Scenes().GetSceneByName("Game");
    ASSERT_NE(loaded, nullptr);
    SceneObject* playerObject = loaded->FindObject("Player");
    SceneObject* ai = loaded->FindObject("Opponent");
    ASSERT_NE(playerObject, nullptr);
    ASSERT_NE(ai, nullptr);
    auto* player = playerObject->GetComponent<Thrower>();
    EXPECT_EQ(player->partner.Get(), ai->GetComponent<Thrower>());
    EXPECT_EQ(player->target.Get(), ai);
    // The hand is authored as an object of its own with "parent": "#player", so it must arrive as
    // the player's child. The player's "hand" field has to point at that child's transform in this
    // load, and the z of 3 comes from the authored position.
    ASSERT_EQ(playerObject->ChildCount(), 1u);
    EXPECT_EQ(player->hand.Get(), &playerObject->Child(0).GetTransform());
    EXPECT_FLOAT_EQ(player->hand->LocalPosition().z, 3.0f);
    EXPECT_EQ(ai->GetComponent<Thrower>()->label, step.label);
    EXPECT_TRUE(ai->IsLive());
    for (const Thrower* earlier : seen) EXPECT_NE(earlier, player) << "each load makes new objects";
    seen.push_back(player);
    Calls().clear();
    player->onThrow.Invoke();
    // A call given an object of the file as an argument meets this load's object.
    loaded->FindObject("Host")->GetComponent<Thrower>()->onThrow.Invoke();
    EXPECT_THAT(Calls(), ElementsAre("Opponent.Hit", "Host.Greet Opponent in a scene"));
  }
}

// A scene file broken after a first good load is refused with the loader's error, not copied
// from what was read before; mended, it loads again.
TEST_F(Loader, SceneBrokenAfterALoadIsRefusedUntilMended) {
  Load();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  assets.Write("scenes/Game.json", R"({"objects": [{"id": "keep"}]})");
  assets.Write("scenes/Level1.json", R"({"objects": [{"id": "one", "components": [{"type": "TestThrower"}]}]})");
  // Level1 is loaded well once and then replaced by Game. From here on Game is the only scene, so
  // a later count of 1 means that a refused Level1 added nothing.
  runtime.Scenes().LoadScene("Level1");
  runtime.Frame(1.0 / 60.0);
  runtime.Scenes().LoadScene("Game");
  runtime.Frame(1.0 / 60.0);

  LogCapture capture;
  assets.Write("scenes/Level1.json",
               R"({"objects": [{"id": "one", "components": [{"type": "TestThrower", "speed": "fast"}]}]})");
  // Additive, so that Game stays whichever way the load ends. The load object is kept because
  // success and the error text are read from it after the frame.
  auto broken = runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  runtime.Frame(1.0 / 60.0);
  EXPECT_FALSE(broken->Succeeded());
  EXPECT_THAT(broken->Error(),
              HasSubstr("assets/scenes/Level1.json: /objects/0/components/0/speed: expected a number"));
  EXPECT_EQ(runtime.Scenes().SceneCount(), 1);

  // A file that has gone must fail the load too, even though Level1 was read successfully earlier.
  // The error still names the path that was looked for.
  std::filesystem::remove(assets.Root() / "scenes" / "Level1.json");
  auto missing = runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  runtime.Frame(1.0 / 60.0);
  EXPECT_FALSE(missing->Succeeded());
  EXPECT_THAT(missing->Error(), HasSubstr("assets/scenes/Level1.json"));

  // The mended file uses the id "two" instead of "one", so finding the old object would betray
  // stale content. The objects have no "name", and FindObject finds them by their id.
  assets.Write("scenes/Level1.json", R"({"objects": [{"id": "two", "components": [{"type": "TestThrower"}]}]})");
  auto mended = runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  runtime.Frame(1.0 / 60.0);
  EXPECT_TRUE(mended->Succeeded()) << mended->Error();
  Scene* level = runtime.Scenes().GetSceneByName("Level1");
  ASSERT_NE(level, nullptr);
  EXPECT_NE(level->FindObject("two"), nullptr);
  EXPECT_EQ(level->FindObject("one"), nullptr);
}

TEST_F(Loader, ResponsesPickTheOverloadThatFitsTheirArguments) {
  Load();
  // TestDeck has Shuffle() and Shuffle(int32), Draw(int32, string) and Draw(string); TestThrower
  // has Score(string) and then Score(int32).
  struct Case {
    const char* list;  // onThrow takes no argument, onScore an int32; both are invoked with 7
    const char* response;
    const char* call;  // null: the response is refused with `message`
    const char* message;
  };
  // Missing "args" and empty "args" differ. On onScore, Shuffle without "args" takes the list's 7,
  // while "args": [] picks the form with no parameters. With [5], Score passes over its string
  // form, registered first, and takes the int32 form. The refusals get more exact as fewer forms
  // remain: three arguments fit no form of Draw, so the message lists both forms; one argument
  // leaves only Draw(string), so the message points at that argument, /args/0; and true fits
  // neither form of Score, so the whole "args" is named.
  const Case cases[] = {
      {"onThrow", R"({"target": "@Main", "call": "Shuffle"})", "Main.Shuffle", nullptr},
      {"onThrow", R"({"target": "@Main", "call": "Shuffle", "args": [3]})", "Main.Shuffle 3", nullptr},
      {"onScore", R"({"target": "@Main", "call": "Shuffle"})", "Main.Shuffle 7", nullptr},
      {"onScore", R"({"target": "@Main", "call": "Shuffle", "args": []})", "Main.Shuffle", nullptr},
      {"onThrow", R"({"target": "@Main", "call": "Draw", "args": ["ai"]})", "Main.Draw all ai", nullptr},
      {"onThrow", R"({"target": "@Main", "call": "Draw", "args": [2, "ai"]})", "Main.Draw 2 ai", nullptr},
      {"onScore", R"({"target": "#thrower/TestThrower", "call": "Score"})", "Thrower.Score 7", nullptr},
      {"onThrow", R"({"target": "#thrower/TestThrower", "call": "Score", "args": [5]})", "Thrower.Score 5", nullptr},
      {"onThrow", R"({"target": "#thrower/TestThrower", "call": "Score", "args": ["ai"]})", "Thrower.Score by ai", nullptr},
      {"onThrow", R"({"target": "#thrower/TestThrower", "call": "Score", "args": [true]})", nullptr,
       "/onThrow/0/args: the arguments fit no form of Score: (string) or (int32)"},
      {"onThrow", R"({"target": "@Main", "call": "Draw", "args": [1, "a", 2]})", nullptr,
       "/onThrow/0/args: Draw takes (int32, string) or (string), found 3 arguments"},
      {"onThrow", R"({"target": "@Main", "call": "Draw", "args": [1]})", nullptr,
       "/onThrow/0/args/0: expected a string, found the number 1"},
      {"onThrow", R"({"target": "#thrower/TestThrower", "call": "Score"})", nullptr,
       "/onThrow/0: Score takes (string) or (int32); give its arguments in \"args\""},
      {"onScore", R"({"target": "@Main", "call": "Draw"})", nullptr,
       "/onScore/0: Draw takes (int32, string) or (string); give its arguments in \"args\" or call an operation that "
       "takes the list's argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + ": " + c.response);
    ObjectTree tree;
    const LoadReport report = ReadSceneText(std::string(R"({"objects": [{"id": "thrower", "name": "Thrower",
        "components": [{"type": "TestThrower", ")") + c.list + "\": [" + c.response + "]}]}]}",
                                            tree);
    // A case without an expected call is a refusal. The tree is left alone then, since a refused
    // file leaves no roots to look into.
    if (!c.call) {
      EXPECT_THAT(report.Format(), HasSubstr(c.message));
      continue;
    }
    ASSERT_FALSE(report.HasErrors()) << report.Format();
    auto* thrower = tree.roots[0]->GetComponent<Thrower>();
    Calls().clear();
    // Both lists are invoked although only one was authored; the other is empty and adds nothing.
    // ElementsAre with a single entry therefore proves that exactly one overload ran, and ran
    // once.
    thrower->onThrow.Invoke();
    thrower->onScore.Invoke(7);
    EXPECT_THAT(Calls(), ElementsAre(c.call));
  }
}

TEST(TypeRegistry, ListsEveryOverloadOfAnOperation) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* deck = registry.Find("TestDeck");
  ASSERT_NE(deck, nullptr);
  std::vector<std::string> shuffles;
  for (const OperationInfo* operation : registry.FindOperations(*deck, "Shuffle")) {
    // Notes only the first parameter, which is enough to tell the two forms of Shuffle apart; "()"
    // stands for the form without parameters.
    shuffles.push_back(operation->parameterTypes.empty() ? "()" : operation->parameterTypes[0]);
  }
  EXPECT_THAT(shuffles, ElementsAre("()", "int32"));
  // Looking up a single operation yields the first of its overloads, compared here by address. The
  // full listing must still hold each overload as its own entry, so Draw is counted twice below.
  EXPECT_EQ(registry.FindOperation(*deck, "Shuffle"), registry.FindOperations(*deck, "Shuffle").front());
  std::size_t listed = 0;
  for (const OperationInfo* operation : registry.Operations(*deck)) listed += operation->name == "Draw" ? 1 : 0;
  EXPECT_EQ(listed, 2u);
}

TEST_F(Loader, TypeNamesNameTypesRegisteredLater) {
  const TypeRegistry& registry = TypeRegistry::Instance();
  const TypeInfo* early = registry.Find("TestEarly");
  ASSERT_NE(early, nullptr);
  // TestEarly's field and operation refer to TestLate, which is registered after it. The names
  // must come out complete all the same, both here and in the message checked at the end of this
  // test.
  EXPECT_EQ(registry.FindField(*early, "late")->type.name, "reference to TestLate");
  EXPECT_THAT(registry.FindOperation(*early, "Meet")->parameterTypes, ElementsAre("reference to TestLate"));

  // Data assets are read by LoadAll, so this one has to be on disk before Load; the scene below
  // refers to it as "@Met".
  assets.Write("data/Met.json", R"({"type": "TestEarly"})");
  Load();
  ObjectTree tree;
  // Meet has a single form, so the empty "args" is answered with the count it takes and the
  // parameter's type, rather than with a list of forms.
  const LoadReport report = ReadSceneText(
      R"({"objects": [{"id": "a", "components": [{"type": "TestThrower",
          "onThrow": [{"target": "@Met", "call": "Meet", "args": []}]}]}]})",
      tree);
  EXPECT_THAT(report.Format(), HasSubstr("Meet takes 1 argument (reference to TestLate), found 0"));
}

TEST_F(Loader, TemplateCopiesPointIntoThemselves) {
  Load();
  Runtime runtime;
  runtime.Scenes().CreateScene("Play");
  const Template* card = database.FindTemplate("Card");
  ASSERT_NE(card, nullptr);
  SceneObject* first = Instantiate(*card);
  SceneObject* second = Instantiate(*card);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Tag(), "Card");
  EXPECT_EQ(first->Layer(), 6);
  auto* thrower = first->GetComponent<Thrower>();
  ASSERT_NE(thrower, nullptr);
  // The template's "#blade" must mean the child of this copy. Were the template's own pointers
  // kept, both copies would act on one shared blade. The deck is different: it is a data asset, so
  // the copies go on sharing the database's object.
  EXPECT_EQ(thrower->target.Get(), &first->Child(0));
  EXPECT_EQ(thrower->hand.Get(), &first->Child(0).GetTransform());
  EXPECT_EQ(thrower->deck.Get(), database.Get<Deck>("Main"));
  thrower->onThrow.Invoke();
  // One call, three blades: only the first copy's is switched off. The second copy and the
  // template itself stay active, so later copies are not affected by what an earlier one did.
  EXPECT_FALSE(first->Child(0).ActiveSelf()) << "the response targets the copy's blade";
  EXPECT_TRUE(second->Child(0).ActiveSelf());
  EXPECT_TRUE(card->Root().Child(0).ActiveSelf());
}

TEST_F(Loader, LoadedHooksRunDependenciesFirst) {
  // Alpha needs Zulu, Zulu needs Main, and Main needs Spare, so the hooks must run Spare, Main,
  // Zulu, Alpha, which is neither the order of the names nor its reverse. Zulu's reference sits in
  // a list inside a struct inside another list, so nested references have to count as dependencies
  // too.
  assets.Write("data/Alpha.json", R"({"type": "TestDeck", "next": "@Zulu"})");
  assets.Write("data/Zulu.json", R"({"type": "TestDeck", "rewards": [{"decks": ["@Main"]}]})");
  Load();
  EXPECT_THAT(Calls(), ElementsAre("loaded Spare", "loaded Main", "loaded Zulu", "loaded Alpha"));
}

TEST_F(Loader, ProblemsNameTheFilePointerAndWhatWasExpected) {
  Load();
  struct Case {
    const char* scene;
    const char* message;
  };
  const Case cases[] = {
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "isBase": true}]}]})",
       "assets/scenes/Level1.json: /objects/0/components/0/isBase: unknown field of TestThrower"},
      {R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
       "assets/scenes/Level1.json: /objects/0/components/0/type: unknown type \"Nope\""},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestDeck"}]}]})",
       "/objects/0/components/0/type: \"TestDeck\" is not a component type that files can create"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "number": "3"}]}]})",
       "/objects/0/components/0/number: expected a whole number from -2147483648 to 2147483647, found the string \"3\""},
      // A string is quoted short, with control characters escaped.
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "number": "\u001b[2J three hundred and thirty-three thousand"}]}]})",
       "/objects/0/components/0/number: expected a whole number from -2147483648 to 2147483647, found the string "
       "\"\\x1B[2J three hundred and thirty-...e thousand\" (44 bytes)"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "tiny": 200}]}]})",
       "/objects/0/components/0/tiny: expected a whole number from -128 to 127, found the number 200"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "shade": [0, 256, 0]}]}]})",
       "/objects/0/components/0/shade/1: expected a whole number from 0 to 255, found the number 256"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "shade": [0.5, 0, 0]}]}]})",
       "/objects/0/components/0/shade/0: expected a whole number from 0 to 255, found the number 0.5"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "letter": "ab"}]}]})",
       "/objects/0/components/0/letter: expected one character of at most 16 bits"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "letter": "\ud83c\udccf"}]}]})",
       "/objects/0/components/0/letter: expected one character of at most 16 bits"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "letter": 65536}]}]})",
       "/objects/0/components/0/letter: expected one character of at most 16 bits (a string such as \"A\") or a number from 0 to 65535, found the number 65536"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "suit": "Clubs"}]}]})",
       "/objects/0/components/0/suit: expected a value of TestSuit (Hearts, Spades, Joker) by name or number"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "deck": "@Missing"}]}]})",
       "/objects/0/components/0/deck: no data asset named \"Missing\""},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "deck": "#a"}]}]})",
       "/objects/0/components/0/deck: expected a reference \"@Name\" to TestDeck, found \"#a\""},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "target": "#b"}]}]})",
       "/objects/0/components/0/target: no object with id \"b\" in this file"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "partner": "#a/Transform"}]}]})",
       "/objects/0/components/0/partner: object \"a\" has no Transform component that is a TestThrower"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "cardTemplate": "prefab:Ghost"}]}]})",
       "/objects/0/components/0/cardTemplate: no loaded template named \"Ghost\""},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "onThrow": [{"target": "#a", "call": "Fly"}]}]}]})",
       "/objects/0/components/0/onThrow/0/call: unknown operation \"Fly\" of SceneObject"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "onThrow": [{"target": "#a", "call": "SetActive"}]}]}]})",
       "/objects/0/components/0/onThrow/0: SetActive takes (bool); give its arguments in \"args\""},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "onThrow": [{"target": "@Main", "call": "Deal", "args": [1]}]}]}]})",
       "/objects/0/components/0/onThrow/0/args: Deal takes 2 arguments (int32, string), found 1"},
      {R"({"objects": [{"id": "a", "components": [{"type": "TestThrower", "onScore": [{"target": "@Main", "call": "Deal"}]}]}]})",
       "Deal takes (int32, string); give its arguments in \"args\" or call an operation that takes the list's argument"},
      {R"({"objects": [{"id": "a", "tag": "Enemy"}]})", "/objects/0/tag: unknown tag \"Enemy\""},
      {R"({"objects": [{"id": "a", "layer": "Water"}]})", "/objects/0/layer: expected a layer name"},
      {R"({"objects": [{"id": "a"}, {"id": "a"}]})", "/objects/1/id: another object of this file already has the id \"a\""},
      {R"({"objects": [{"id": "a", "parent": "#b"}, {"id": "b", "parent": "#a"}]})",
       "/objects/1/parent: the parent \"a\" is this object or one of its descendants"},
      {R"({"objects": [{"name": "nameless"}]})", "/objects/0/id: every object needs an \"id\""},
      {R"({"objects": [{"id": "a", "colour": 1}]})", "/objects/0/colour: unknown field of a scene object"},
      {R"({"objects": {}})", "/objects: expected an array of objects, found an object"},
      {R"({"objects": [)", "assets/scenes/Level1.json: not valid JSON: parse error at line 1, column 14"},
      {R"([1, 2])", "expected an object {\"objects\": [...]}, found an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ObjectTree tree;
    const LoadReport report = ReadSceneText(c.scene, tree);
    ASSERT_TRUE(report.HasErrors());
    EXPECT_THAT(report.Format(), HasSubstr(c.message));
    // Checked for each case, including those where an object was valid before the problem was met.
    // Callers may rely on an empty tree whenever the report has errors.
    EXPECT_TRUE(tree.roots.empty()) << "nothing of a refused file is kept";
  }
}

TEST_F(Loader, DataAssetAndProjectProblems) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  // The expected texts begin with the path of the file at fault, so a problem blamed on another
  // file fails the case. A problem of a whole file has no pointer after the path, as with the
  // missing "type"; one inside it has, as with /rewards/0/gems.
  const Case cases[] = {
      {"data/Broken.json", R"({"type": "TestDeck", "count": 1.5})",
       "assets/data/Broken.json: /count: expected a whole number"},
      {"data/Broken.json", R"({"type": "TestThrower"})", "assets/data/Broken.json: /type: \"TestThrower\" is not a data asset type"},
      {"data/Broken.json", R"({"count": 1})", "assets/data/Broken.json: expected a data asset {\"type\": \"Name\", ...}"},
      {"data/Broken.json", R"({"type": "TestDeck", "rewards": [{"coins": 1, "gems": 2}]})",
       "assets/data/Broken.json: /rewards/0/gems: unknown field of TestReward"},
      {"data/bad name.json", R"({"type": "TestDeck"})", "assets/data/bad name.json: the file name is not an asset name"},
      {"prefabs/Pair.json", R"({"objects": [{"id": "a"}, {"id": "b"}]})",
       "assets/prefabs/Pair.json: /objects: a template holds one root object; found 2"},
      {"project.json", R"({"scenes": [], "fixedStep": 0})", "assets/project.json: /scenes: the build needs at least one scene"},
      {"project.json", R"({"scenes": ["../secret"]})", "assets/project.json: /scenes/0: not a scene name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // A new folder for each case, because LoadAll reads the whole root: a broken file left from
    // one case would make the next one fail for the wrong reason.
    TempFolder fresh;
    fresh.Write("project.json", kProject);
    // Written after the valid project so that a case about project.json replaces it. The other
    // cases keep the valid one, and their only problem is their own file.
    fresh.Write(c.file, c.text);
    AssetDatabase db(fresh.Root());
    LoadReport report;
    EXPECT_FALSE(db.LoadAll(report));
    EXPECT_THAT(report.Format(), HasSubstr(c.message));
  }
  // The fixture's own database is not loaded in this test, so a line in Calls() could only come
  // from one of the refused loads above.
  EXPECT_TRUE(Calls().empty()) << "no loaded hook runs when anything failed";
}

TEST_F(Loader, RefusedSceneIsNotLoadedAtAllAndNothingElseChanges) {
  Load();
  Runtime runtime;
  database.Settings().ApplyTo(runtime);
  database.RegisterSceneFactories(runtime.Scenes());
  assets.Write("scenes/Game.json", R"({"objects": [{"id": "keep", "components": [{"type": "TestThrower"}]}]})");
  // The error sits in the last object, after others were made.
  ObjectTree ignored;
  // Called for the file it leaves behind: the bad Level1.json is what the Runtime is asked to load
  // below. Its report is not needed, and the tree stays empty because the file is refused.
  ReadSceneText(R"({"objects": [{"id": "fine", "components": [{"type": "TestThrower"}]},
                                {"id": "bad", "components": [{"type": "TestThrower", "speed": "fast"}]}]})",
                ignored);
  runtime.Scenes().LoadScene("Game");
  runtime.Frame(1.0 / 60.0);
  // Taken once Game is loaded and has run a frame, so that the later count differs only by what
  // the refused loads leave.
  const std::size_t liveObjects = Object::LiveCount();

  LogCapture capture;
  // Level1 is asked for twice in one frame, once to replace Game and once to stand beside it. The
  // first is the stricter case: the file must be found bad before Game is given up, or no scene
  // would be left.
  auto single = runtime.Scenes().LoadScene("Level1");
  auto additive = runtime.Scenes().LoadSceneAsync("Level1", LoadSceneMode::Additive);
  runtime.Frame(1.0 / 60.0);
  EXPECT_FALSE(single->Succeeded());
  EXPECT_FALSE(additive->Succeeded());
  EXPECT_THAT(single->Error(), HasSubstr("assets/scenes/Level1.json: /objects/1/components/0/speed: expected a number"));
  // Fatal on failure, because the next lines take the scene at index 0.
  ASSERT_EQ(runtime.Scenes().SceneCount(), 1);
  EXPECT_EQ(runtime.Scenes().GetSceneAt(0).Name(), "Game");
  EXPECT_NE(runtime.Scenes().GetSceneAt(0).FindObject("keep"), nullptr);
  // "fine" stands before the bad object and is made before the problem is met, so it and its
  // component must be destroyed again for the count to match.
  EXPECT_EQ(Object::LiveCount(), liveObjects) << "nothing of the refused scene is left behind";
}

TEST(AssetNames, OnlySafeNamesBecomePaths) {
  struct Case {
    const char* name;
    bool valid;
  };
  // A slash may separate parts, but no part may be empty, which rules out "/abs", "a//b" and "a/".
  // A dot is refused anywhere, so neither ".." nor a file extension gets through, and so are
  // spaces and backslashes.
  const Case cases[] = {{"Level3", true},      {"events/OnGameWon", true}, {"a-b_c9", true},  {"", false},
                        {"../etc/passwd", false}, {"/abs", false},          {"a//b", false},   {"a/", false},
                        {"a b", false},        {"a.json", false},          {"..", false},     {"a\\b", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidAssetName(c.name), c.valid) << c.name;
    if (!c.valid) {
      // The path builder must apply the same rule as the check: for a refused name it throws
      // instead of returning a path, even when its caller did not ask IsValidAssetName first.
      EXPECT_THROW(AssetFilePath("assets", "scenes", c.name), std::invalid_argument) << c.name;
    }
  }
}

}  // namespace
