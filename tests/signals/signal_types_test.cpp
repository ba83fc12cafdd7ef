/*
 * Checks the signal types from their registration through to their use in authored files. The
 * first test looks up each type by name and compares its class and base. The others write small
 * JSON projects to a folder, load them into an asset database, and then read values, write fields
 * back, or run a scene whose listeners pass raised events on to other assets. The last test feeds
 * in files with one mistake each and looks for the message that names the place and what was
 * expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/core/headless_driver.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "signal_support.h"
#include "signals/base_reference.h"
#include "signals/base_variable.h"
#include "signals/collection.h"
#include "signals/corvane_settings.h"
#include "signals/game_event_base.h"
#include "signals/game_event_listener.h"
#include "support/authored_game.h"

using namespace Corvane;
using Engine::Json;
using Engine::TypeRegistry;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A data asset of the kind the game's own assets are: channels, and values through references.
class Session final : public Engine::DataAsset {
public:
  Engine::Ref<GameEvent> onGameWon;
  // Typed to the common base, so a variable such as Score can be assigned here as well as a plain
  // channel.
  Engine::Ref<GameEventBase<>> onAnything;
  IntReference score;
  // The authored file leaves this field out, so the 1.5 set here should survive loading.
  FloatReference aspect{1.5f};
};

// Runs during static initialization, so the type is already known when a test loads a file that
// names it.
const Engine::TypeRegistration registration([] {
  Engine::RegisterDataAsset<Session>("SignalTestSession")
      .Field("onGameWon", &Session::onGameWon)
      .Field("onAnything", &Session::onAnything)
      .Field("score", &Session::score)
      .Field("aspect", &Session::aspect);
});

// Compares the registered type index as well as the names, so a name that is bound to the wrong
// class fails too.
template <class Class>
void ExpectRegistered(const std::string& name, const std::string& base) {
  const Engine::TypeInfo* type = TypeRegistry::Instance().Find(name);
  ASSERT_NE(type, nullptr) << name;
  EXPECT_EQ(type->type, std::type_index(typeid(Class))) << name;
  EXPECT_EQ(type->baseName, base) << name;
}

// The argument only lets the compiler deduce the payload types. Each fold then checks one channel
// and one listener per type, under a name made of the type's stem and a suffix.
template <class... T>
void ExpectChannels(TypeList<T...>) {
  (ExpectRegistered<TypedGameEvent<T>>(std::string(Stem<T>) + "GameEvent", "GameEventBase"), ...);
  (ExpectRegistered<TypedGameEventListener<T>>(std::string(Stem<T>) + "GameEventListener",
                                               "DebuggableGameEventListener"),
   ...);
}

// Works as for the channels, but checks a variable, a reference and a collection for each value
// type.
template <class... T>
void ExpectValues(TypeList<T...>) {
  (ExpectRegistered<TypedVariable<T>>(std::string(Stem<T>) + "Variable", "BaseVariable"), ...);
  (ExpectRegistered<TypedReference<T>>(std::string(Stem<T>) + "Reference", "BaseReference"), ...);
  (ExpectRegistered<TypedCollection<T>>(std::string(Stem<T>) + "Collection", "BaseCollection"), ...);
}

TEST(SignalTypes, EveryFamilyRegistersUnderItsNames) {
  ExpectRegistered<CorvaneBaseObject>("CorvaneBaseObject", "");
  ExpectRegistered<GameEventBase<>>("GameEventBase", "CorvaneBaseObject");
  ExpectRegistered<GameEvent>("GameEvent", "GameEventBase");
  ExpectRegistered<BaseVariable<>>("BaseVariable", "GameEventBase");
  ExpectRegistered<BaseCollection>("BaseCollection", "CorvaneBaseObject");
  ExpectRegistered<GameEventListener>("GameEventListener", "DebuggableGameEventListener");
  ExpectRegistered<DebuggableGameEventListener>("DebuggableGameEventListener", "CorvaneBaseComponent");
  ExpectRegistered<SceneInfo>("SceneInfo", "");
  ExpectChannels(ChannelPayloads{});
  ExpectValues(VariableValues{});

  const TypeRegistry& registry = TypeRegistry::Instance();
  // An abstract base is registered so that fields can refer to it, but it has no create function.
  EXPECT_FALSE(registry.Find("GameEventBase")->create) << "abstract bases are not made from files";
  EXPECT_TRUE(registry.Find("IntGameEvent")->create);
  EXPECT_EQ(registry.FindOperations(*registry.Find("IntVariable"), "Raise").size(), 1u)
      << "a variable raises only its payload-less side";
  // A typed channel offers two overloads, one with the payload and one without.
  EXPECT_EQ(registry.FindOperations(*registry.Find("IntGameEvent"), "Raise").size(), 2u);
}

class SignalFiles : public TestSupport::AuthoredGameTest {
protected:
  // The files are written before anything is loaded, so a test can still add its own before it
  // calls Load or starts the game.
  SignalFiles() {
    assets.Write("project.json", R"({"scenes": ["Game"]})");
    assets.Write("data/OnGameWon.json", R"({"type": "GameEvent", "DeveloperDescription": "The player won"})");
    assets.Write("data/OnScore.json", R"({"type": "IntGameEvent"})");
    // The fields left out here, such as _readOnly and _raiseWarning, take the variable's defaults.
    assets.Write("data/Score.json", R"({"type": "IntVariable", "_value": 3, "_isClamped": true,
        "_minClampedValue": 0, "_maxClampedValue": 10})");
    assets.Write("data/Scores.json", R"({"type": "IntCollection", "_list": [4, 8, 15]})");
    assets.Write("data/Session.json", R"({"type": "SignalTestSession", "onGameWon": "@OnGameWon",
        "onAnything": "@Score", "score": {"_variable": "@Score"}})");
  }

  void Load() {
    Engine::LoadReport report;
    ASSERT_TRUE(database.LoadAll(report)) << report.Format();
  }
  std::string LoadProblems() {
    Engine::LoadReport report;
    database.LoadAll(report);
    return report.Format();
  }
};

TEST_F(SignalFiles, DataAssetsLoadWithTheirAuthoredFields) {
  assets.Write("data/Letter.json", R"({"type": "CharVariable", "_value": "\u00e9", "_readOnly": true})");
  // Red, green, blue and alpha as hexadecimal pairs: FF is 255 and the final 80 is an alpha of
  // 128.
  assets.Write("data/Tint.json", R"({"type": "Color32Variable", "_value": "#FF000080"})");
  assets.Write("data/Level.json", R"({"type": "SceneVariable", "_value": {"_sceneName": "Level1", "_sceneIndex": 1}})");
  // The null entry is kept as an empty slot, so the collection counts 2.
  assets.Write("data/Levels.json", R"({"type": "SceneCollection", "_list": ["@Level", null]})");
  assets.Write("data/Corvane_Settings.json", R"({"type": "Corvane_Settings", "defaultCreateAssetMenuOrder": 7})");
  Load();

  auto* won = database.Get<GameEvent>("OnGameWon");
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->Description(), "The player won");
  EXPECT_EQ(won->ToString(), "OnGameWon (GameEvent)");
  auto* score = database.Get<IntVariable>("Score");
  ASSERT_NE(score, nullptr);
  EXPECT_EQ(score->Value(), 3);
  // 40 lies above the authored maximum of 10, so 10 is stored.
  score->Value(40);
  EXPECT_EQ(score->Value(), 10) << "the authored range applies";
  EXPECT_THAT(database.Get<IntCollection>("Scores")->ToArray(), ElementsAre(4, 8, 15));
  EXPECT_EQ(database.Get<IntCollection>("Scores")->ToString(), "Collection<int32>(3)");
  EXPECT_EQ(database.Get<CharVariable>("Letter")->Value(), u'\u00e9');
  EXPECT_TRUE(database.Get<CharVariable>("Letter")->ReadOnly());
  EXPECT_EQ(database.Get<Color32Variable>("Tint")->Value(), (Engine::Color32{255, 0, 0, 128}));
  EXPECT_EQ(database.Get<SceneVariable>("Level")->Value(), SceneInfo("Level1", 1));
  ASSERT_EQ(database.Get<SceneCollection>("Levels")->Count(), 2u);
  EXPECT_EQ((*database.Get<SceneCollection>("Levels"))[0].Get(), database.Get<SceneVariable>("Level"));
  EXPECT_EQ(Corvane_Settings::Instance(database).defaultCreateAssetMenuOrder, 7);

  auto* session = database.Get<Session>("Session");
  EXPECT_EQ(session->onGameWon.Get(), won);
  EXPECT_EQ(session->onAnything.Get(), score) << "any channel or variable fits a GameEventBase field";
  // The reference reads through to the Score variable, so it sees the 10 left by the clamped write
  // above, not the authored 3.
  EXPECT_EQ(session->score.Value(), 10);
  EXPECT_EQ(session->aspect.Value(), 1.5f) << "a record keeps the values it was made with";
}

TEST_F(SignalFiles, AuthoredValuesWriteBackAsTheyWereWritten) {
  Load();
  const TypeRegistry& registry = TypeRegistry::Instance();
  const Engine::TypeInfo* type = registry.Find("IntVariable");
  const auto* score = database.Get<IntVariable>("Score");
  Json written = Json::object();
  // Fields also returns inherited ones: DeveloperDescription is written here, though the file for
  // Score does not mention it.
  for (const Engine::FieldInfo* field : registry.Fields(*type)) {
    written[field->name] = field->write(static_cast<const Engine::Object*>(score));
  }
  // Fields that were not authored are written with their defaults, so the result holds more than
  // the source file did.
  EXPECT_EQ(written, Json::parse(R"({"DeveloperDescription": "", "_value": 3, "_readOnly": false,
      "_raiseWarning": true, "_isClamped": true, "_minClampedValue": 0, "_maxClampedValue": 10})"));
  const Engine::FieldInfo* reference = registry.FindField(*registry.Find("SignalTestSession"), "score");
  // The referenced asset is written back by name as "@Score". Its current value is not written
  // into the constant.
  EXPECT_EQ(reference->write(static_cast<const Engine::Object*>(database.Get<Session>("Session"))),
            Json::parse(R"({"_useConstant": false, "_constantValue": 0, "_variable": "@Score"})"));
}

TEST_F(SignalFiles, ScenesWireChannelsToResponsesThatPickTheirOverload) {
  // The arguments choose the overload: Raise with [7] sends a payload, and Raise without arguments
  // sends none. In the typed listener's responses, SetValue and Add have no arguments of their own
  // and take the event's payload instead.
  assets.Write("scenes/Game.json", R"({"objects": [
    {"id": "won", "components": [{"type": "GameEventListener", "_event": "@OnGameWon", "_response": [
      {"target": "@Score", "call": "SetValue", "args": [42]},
      {"target": "@OnScore", "call": "Raise", "args": [7]},
      {"target": "@OnScore", "call": "Raise"}]}]},
    {"id": "scored", "components": [{"type": "IntGameEventListener", "_event": "@OnScore", "startDuration": 0.5,
      "response": [{"target": "@Score", "call": "SetValue"}, {"target": "@Scores", "call": "Add"}]}]},
    {"id": "any", "components": [{"type": "GameEventListener", "_event": "@OnScore", "_response": [
      {"target": "@Scores", "call": "Insert", "args": [0, 1]}]}]}
  ]})");
  // A failed start ends the test here; without the wrapper, the test would go on with a game that
  // is not running.
  ASSERT_NO_FATAL_FAILURE(StartAuthoredGame());
  Engine::HeadlessDriver driver(Runtime());
  // One frame lets the scene's listeners subscribe before they are counted.
  driver.RunFrames(1);

  auto* onScore = database.Get<IntGameEvent>("OnScore");
  EXPECT_EQ(onScore->TypedListenerCount(), 1u);
  // This is the listener named "any". The typed one is counted separately, so each count is 1.
  EXPECT_EQ(onScore->ListenerCount(), 1u);
  database.Get<GameEvent>("OnGameWon")->Raise();
  driver.RunFrames(1);
  EXPECT_EQ(database.Get<IntVariable>("Score")->Value(), 10) << "SetValue(42) clamped";
  driver.RunFrames(1);
  // The win raised OnScore twice, with and without a payload, and each raise inserted a 1 at index
  // 0, ahead of 4, 8 and 15.
  EXPECT_THAT(database.Get<IntCollection>("Scores")->ToArray(), ElementsAre(1, 1, 4, 8, 15))
      << "both raises reached the payload-less listener";
  // The typed listener waits for its startDuration of 0.5 s, so Score still held the clamped 10
  // until now.
  driver.RunForGameTime(0.6);
  EXPECT_EQ(database.Get<IntVariable>("Score")->Value(), 7) << "the typed listener forwards the payload";
  // A single 7 is added at the end, because the raise without a payload does not reach the typed
  // listener.
  EXPECT_THAT(database.Get<IntCollection>("Scores")->ToArray(), ElementsAre(1, 1, 4, 8, 15, 7));
}

TEST_F(SignalFiles, MisfitsNameTheFileThePointerAndWhatWasExpected) {
  struct Case {
    const char* file;
    const char* text;
    const char* message;
  };
  // Each case adds or replaces one file. In the ByteCollection case, 300 is above 255, and the
  // pointer names the element by its index from zero, so /_list/1. In the last case SetValue needs
  // an argument that a listener without a payload cannot supply.
  const Case cases[] = {
      {"data/Bad.json", R"({"type": "IntVariable", "_value": "three"})",
       "assets/data/Bad.json: /_value: expected a whole number"},
      {"data/Bad.json", R"({"type": "GameEventBase"})", "/type: \"GameEventBase\""},
      {"data/Bad.json", R"({"type": "ByteCollection", "_list": [1, 300]})",
       "/_list/1: expected a whole number from 0 to 255, found the number 300"},
      {"data/Bad.json", R"({"type": "SignalTestSession", "onGameWon": "@OnScore"})",
       "/onGameWon: @OnScore is a IntGameEvent, not a GameEvent"},
      {"data/Bad.json", R"({"type": "SignalTestSession", "score": {"_variable": "@OnScore"}})",
       "/score/_variable: @OnScore is a IntGameEvent, not a IntVariable"},
      {"scenes/Game.json",
       R"({"objects": [{"id": "a", "components": [{"type": "IntGameEventListener", "_event": "@OnGameWon"}]}]})",
       "/objects/0/components/0/_event: @OnGameWon is a GameEvent, not a IntGameEvent"},
      {"scenes/Game.json", R"({"objects": [{"id": "a", "components": [{"type": "GameEventListener",
          "_response": [{"target": "@OnScore", "call": "Raise", "args": [1, 2]}]}]}]})",
       "/objects/0/components/0/_response/0/args: Raise takes (int32) or (), found 2 arguments"},
      {"scenes/Game.json", R"({"objects": [{"id": "a", "components": [{"type": "GameEventListener",
          "_response": [{"target": "@Score", "call": "SetValue"}]}]}]})",
       "/objects/0/components/0/_response/0: SetValue takes (int32); give its arguments in \"args\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new folder for each case keeps one case's bad file from showing up in the next report.
    TestSupport::TempFolder fresh;
    fresh.Write("project.json", R"({"scenes": ["Game"]})");
    fresh.Write("data/OnGameWon.json", R"({"type": "GameEvent"})");
    fresh.Write("data/OnScore.json", R"({"type": "IntGameEvent"})");
    fresh.Write("data/Score.json", R"({"type": "IntVariable"})");
    // Written after the sound files, which the bad file refers to by name.
    fresh.Write(c.file, c.text);
    Engine::AssetDatabase db(fresh.Root());
    Engine::LoadReport report;
    const bool loaded = db.LoadAll(report);
    // Mistakes in a scene do not fail LoadAll, so the data must load first and the scene is then
    // read to bring them out.
    if (std::string(c.file).starts_with("scenes/")) {
      ASSERT_TRUE(loaded) << report.Format();
      Engine::ObjectTree tree;
      db.ReadScene("Game", tree, report);
    }
    // A substring is enough, because the full report may hold more text around the message.
    EXPECT_THAT(report.Format(), HasSubstr(c.message));
  }
}

}  // namespace
