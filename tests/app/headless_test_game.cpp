/*
 * Supplies two engine types and the asset files that use them, so that runner tests have a game
 * whose effects show up in the save store and the log. Both types keep their counts in the current
 * SaveStore and not in members. The registration object makes them known during static
 * initialisation, under the names the JSON refers to, so a renamed type has to change in both
 * places.
 */
#include "headless_test_game.h"

#include <string>

#include "platform/assets/type_builder.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/scene_object.h"
#include "platform/input/input.h"
#include "platform/store/save_store.h"

namespace HeadlessTest {
namespace {

using namespace Engine;

class Counter final : public DataAsset {
public:
  // Used when the asset gives no key. Coins.json sets "coins", so Add(3) on a stored 2 writes 5
  // there.
  std::string key = "count";

  void Add(int amount) { SaveStore::Current().SetInt(key, SaveStore::Current().GetInt(key) + amount); }
  void Roll() { SaveStore::Current().SetInt("roll", Random::Range(0, 1000000)); }
  void Say(const std::string& text) { Log::Info(text, this); }
  void Quiet() { Log::SetEnabled(false); }
  void Load(const std::string& scene) { Scenes().LoadSceneAsync(scene, LoadSceneMode::Additive); }
};

class TapCounter final : public Component {
public:
  // The handler captures this, so the subscription is tied to the scene object and must not
  // outlive it.
  void Awake() override {
    Input::Current()
        .fingerUp
        .Subscribe([this](const FingerEvent& e) {
          SaveStore& store = SaveStore::Current();
          store.SetInt("taps", store.GetInt("taps") + 1);
          // The cast drops the fraction, so a tap at x = 540.7 is logged as "tap 540".
          Log::Info("tap " + std::to_string(static_cast<int>(e.position.x)), this);
        })
        .AddTo(GetSceneObject());
  }
  void Forget() { SaveStore::Current().DeleteKey("taps"); }
};

const TypeRegistration registration([] {
  RegisterDataAsset<Counter>("HeadlessTestCounter")
      .Field("key", &Counter::key)
      .Operation("Add", &Counter::Add)
      .Operation("Roll", &Counter::Roll)
      .Operation("Say", &Counter::Say)
      .Operation("Quiet", &Counter::Quiet)
      .Operation("Load", &Counter::Load);
  RegisterComponent<TapCounter>("HeadlessTestTapCounter").Operation("Forget", &TapCounter::Forget);
});

}  // namespace

void WriteGame(const TestSupport::TempFolder& root) {
  root.Write("project.json", R"({"scenes": ["Table", "Other"], "screen": [1080, 1920]})");
  root.Write("data/Coins.json", R"({"type": "HeadlessTestCounter", "key": "coins"})");
  root.Write("scenes/Table.json", R"({"objects": [
    {"id": "table", "components": [{"type": "HeadlessTestTapCounter"}]},
    {"id": "lamp", "parent": "#table"}
  ]})");
  root.Write("scenes/Other.json", R"({"objects": [{"id": "door"}]})");
}

}  // namespace HeadlessTest
