// Loading a scene of 500 objects with 3 components each from JSON text: into detached trees
// (goal: at most 10 ms), and through the whole path into a loaded scene whose components have
// woken. The peer, measured in the same run, is the general JSON parser reading the same text alone; it prints
// each load's median of seven repetitions as a ratio to the peer's.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/assets/json_file.h"
#include "platform/assets/object_tree.h"
#include "platform/assets/project_settings.h"
#include "platform/assets/quick_json.h"
#include "platform/assets/type_builder.h"
#include "platform/core/data_asset.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "support/median_reporter.h"
#include "support/smoke_run.h"

namespace {

using namespace Engine;

constexpr int kObjects = 500;
constexpr double kFrame = 1.0 / 60.0;

enum class Suit { Hearts, Spades, Clubs, Diamonds };

class BenchConfig final : public DataAsset {
public:
  float throwForce = 10.0f;
};

class BenchLabel final : public Component {
public:
  std::string text;
  Color color;
  std::int32_t size = 12;
  ResponseList<std::int32_t> onChanged;
  void SetSize(std::int32_t value) { size = value; }
};

class BenchCard final : public Component {
public:
  std::int32_t power = 0;
  float speed = 1.0f;
  std::string title;
  Color tint;
  Vector3 home{0.0f};
  Suit suit = Suit::Hearts;
  Ref<SceneObject> target;
  Ref<BenchCard> peer;
  Ref<BenchConfig> config;
  ResponseList<> onHit;

  // What a real card does on waking: find its neighbours once.
  void Awake() override { label = GetComponent<BenchLabel>(); }
  void OnEnable() override { ++enables; }
  BenchLabel* label = nullptr;
  int enables = 0;
};

class BenchSpinner final : public Component {
public:
  float speed = 90.0f;
  Vector3 axis{0.0f, 1.0f, 0.0f};
  bool clockwise = true;
  Quaternion start = IdentityRotation();
  Ref<Transform> pivot;
  std::vector<std::int32_t> steps;
};

const TypeRegistration registration([] {
  RegisterEnum<Suit>("BenchSuit", {{"Hearts", 0}, {"Spades", 1}, {"Clubs", 2}, {"Diamonds", 3}});
  RegisterDataAsset<BenchConfig>("BenchConfig").Field("throwForce", &BenchConfig::throwForce);
  RegisterComponent<BenchLabel>("BenchLabel")
      .Field("text", &BenchLabel::text)
      .Field("color", &BenchLabel::color)
      .Field("size", &BenchLabel::size)
      .Field("onChanged", &BenchLabel::onChanged)
      .Operation("SetSize", &BenchLabel::SetSize);
  RegisterComponent<BenchCard>("BenchCard")
      .Field("power", &BenchCard::power)
      .Field("speed", &BenchCard::speed)
      .Field("title", &BenchCard::title)
      .Field("tint", &BenchCard::tint)
      .Field("home", &BenchCard::home)
      .Field("suit", &BenchCard::suit)
      .Field("target", &BenchCard::target)
      .Field("peer", &BenchCard::peer)
      .Field("config", &BenchCard::config)
      .Field("onHit", &BenchCard::onHit);
  RegisterComponent<BenchSpinner>("BenchSpinner")
      .Field("speed", &BenchSpinner::speed)
      .Field("axis", &BenchSpinner::axis)
      .Field("clockwise", &BenchSpinner::clockwise)
      .Field("start", &BenchSpinner::start)
      .Field("pivot", &BenchSpinner::pivot)
      .Field("steps", &BenchSpinner::steps);
});

class BenchProject final : public ReferenceResolver {
public:
  BenchProject() {
    _config.SetName("CardConfig");
    settings.AddTag("Card");
    settings.layers[6] = "Card";
  }
  Object* FindAsset(std::string_view name) const override {
    return name == "CardConfig" ? const_cast<BenchConfig*>(&_config) : nullptr;
  }
  SceneObject* FindObject(std::string_view) const override { return nullptr; }
  Template* FindTemplate(std::string_view) const override { return nullptr; }
  ProjectSettings settings;

private:
  BenchConfig _config;
};

// Groups of ten: a root, a chain of three below it and six more children of the root. Every
// object has a card, a spinner and a label, with references across groups and into the project.
std::string GenerateScene() {
  const char* suits[] = {"Hearts", "Spades", "Clubs", "Diamonds"};
  std::string text = "{\"objects\": [\n";
  for (int i = 0; i < kObjects; ++i) {
    const int parent = i % 10 == 0 ? -1 : (i % 10 <= 3 ? i - 1 : i - i % 10);
    const int other = (i + 7) % kObjects;
    const char* suit = suits[i % 4];
    text += fmt::format(R"(  {{"id": "o{}", "name": "Card {}")", i, i);
    if (parent >= 0) text += fmt::format(R"(, "parent": "#o{}")", parent);
    if (i % 25 == 0) text += R"(, "tag": "Card", "layer": "Card")";
    if (i % 50 == 7) text += R"(, "active": false)";
    text += fmt::format(R"(, "position": [{}.5, {}, -{}.25], "rotation": [0, {}, 0], "scale": {})", i % 7, i % 3,
                        i % 11, (i * 15) % 360, i % 4 == 0 ? "[1, 2, 1]" : "1.5");
    text += ", \"components\": [\n";
    text += fmt::format(
        R"(    {{"type": "BenchCard", "power": {}, "speed": 2.75, "title": "{} {}", "tint": "#FF80{}", )"
        R"("home": [1, 0.5, -2], "suit": "{}", "target": "#o{}", "peer": "#o{}/BenchCard", "config": "@CardConfig", )"
        R"("onHit": [{{"target": "#o{}", "call": "SetActive", "args": [true]}}, )"
        R"({{"target": "#o{}/BenchLabel", "call": "SetSize", "args": [18]}}]}},)"
        "\n",
        i % 100, suit, i, i % 2 ? "40" : "C0", suit, other, (i + 1) % kObjects, other, i);
    text +=
        fmt::format(R"(    {{"type": "BenchSpinner", "speed": {}, "axis": [0, 1, 0], "clockwise": {}, )"
                    R"("start": [0, 0, 0.3826834, 0.9238795], "pivot": "#o{}/Transform", "steps": [1, 2, 3, 5, 8]}},)"
                    "\n",
                    30 + i % 90, i % 3 ? "true" : "false", parent >= 0 ? parent : i);
    text += fmt::format(R"(    {{"type": "BenchLabel", "text": "Score", "color": [1, 1, 1, 0.8], "size": 24{}, )"
                        R"("onChanged": [{{"target": "#o{}/BenchLabel", "call": "SetSize"}}]}})"
                        "\n",
                        i % 5 == 0 ? R"(, "enabled": false)" : "", i);
    text += i + 1 < kObjects ? "  ]},\n" : "  ]}\n";
  }
  text += "]}\n";
  return text;
}

const std::string& SceneText() {
  static const std::string text = GenerateScene();
  return text;
}

const BenchProject& Project() {
  static const BenchProject project;
  return project;
}

// Reads the text into trees as a scene file is read; aborts the benchmark when it does not load.
bool ReadTrees(benchmark::State& state, ObjectTree& tree) {
  LoadReport report;
  const std::optional<Json> document = ParseJson(SceneText(), "assets/scenes/Bench.json", report);
  if (!document ||
      !ReadObjectTree(*document, "assets/scenes/Bench.json", report, Project(), Project().settings, tree)) {
    state.SkipWithError(("the generated scene does not load: " + report.Format()).c_str());
    return false;
  }
  return true;
}

void SetCounters(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * SceneText().size()));
  state.counters["objects"] = kObjects;
}

// The peer: the same text through the JSON parser alone, into the same JSON type the loaders use.
void BM_ParseSceneJson(benchmark::State& state) {
  for (auto _ : state) {
    Json document = Json::parse(SceneText());
    benchmark::DoNotOptimize(document);
  }
  SetCounters(state);
}
BENCHMARK(BM_ParseSceneJson)->Unit(benchmark::kMillisecond);

// The loaders' quick path for the same text, building the same document.
void BM_ParseSceneJsonQuickly(benchmark::State& state) {
  for (auto _ : state) {
    std::optional<Json> document = internal::ParseJsonQuickly(SceneText());
    if (!document) {
      state.SkipWithError("the quick path refused the generated scene");
      break;
    }
    benchmark::DoNotOptimize(document);
  }
  SetCounters(state);
}
BENCHMARK(BM_ParseSceneJsonQuickly)->Unit(benchmark::kMillisecond);

// Text to detached trees: parsing, creating 500 objects and 1500 components, the hierarchy and
// every field with its references. Freeing the trees is not timed.
void BM_ReadSceneIntoTrees(benchmark::State& state) {
  for (auto _ : state) {
    ObjectTree tree;
    if (!ReadTrees(state, tree)) break;
    benchmark::DoNotOptimize(tree.roots.data());
    state.PauseTiming();
    tree = {};
    state.ResumeTiming();
  }
  SetCounters(state);
}
BENCHMARK(BM_ReadSceneIntoTrees)->Unit(benchmark::kMillisecond);

// The whole path: a registered scene factory reads the text, the scene manager loads the scene in
// the next frame and every active component wakes and starts. Unloading is not timed.
void BM_LoadSceneThroughRuntime(benchmark::State& state) {
  Runtime runtime;
  runtime.Scenes().SetBuildScenes({"Bench"});
  bool failed = false;
  runtime.Scenes().RegisterSceneFactory("Bench", [&](Scene& scene) {
    ObjectTree tree;
    if (!ReadTrees(state, tree)) {
      failed = true;
      return;
    }
    for (auto& root : tree.roots) scene.AdoptRoot(std::move(root));
  });
  for (auto _ : state) {
    runtime.Scenes().LoadScene("Bench");
    runtime.Frame(kFrame);
    if (failed) break;
    state.PauseTiming();
    const Scene* scene = runtime.Scenes().GetSceneByName("Bench");
    if (!scene || scene->RootCount() != kObjects / 10) {
      state.SkipWithError("the scene did not load");
      break;
    }
    runtime.Scenes().UnloadSceneAsync(0);
    runtime.Frame(kFrame);
    state.ResumeTiming();
  }
  SetCounters(state);
}
BENCHMARK(BM_LoadSceneThroughRuntime)->Unit(benchmark::kMillisecond);

bool HasFlag(int argc, char** argv, std::string_view flag) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).starts_with(flag)) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // Medians of seven repetitions unless the command line asks for something else.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  // One repetition in a smoke run, where seven would take seconds under the sanitizers.
  if (!HasFlag(argc, argv, "--benchmark_repetitions") && !BenchSupport::IsSmokeRun(argc, argv)) {
    args.push_back(repetitions.data());
    if (!HasFlag(argc, argv, "--benchmark_report_aggregates_only")) args.push_back(aggregatesOnly.data());
  }
  args.push_back(nullptr);
  argc = static_cast<int>(args.size()) - 1;
  argv = args.data();
  BenchSupport::MedianReporter reporter;
  if (!BenchSupport::RunWithMedians(argc, argv, reporter)) return 1;

  const char* what = reporter.Repeated() ? "median" : "one run";
  const double peer = reporter.Median("BM_ParseSceneJson");
  std::printf("\nscene: %d objects, %d components, %zu bytes of JSON\n", kObjects, 3 * kObjects, SceneText().size());
  for (const char* name : {"BM_ParseSceneJsonQuickly", "BM_ReadSceneIntoTrees", "BM_LoadSceneThroughRuntime"}) {
    const double found = reporter.Median(name);
    if (found < 0.0 || peer <= 0.0) continue;
    std::printf("%-28s %s %7.3f ms = %5.2f x the general parser alone (%.3f ms)\n", name, what, found, found / peer,
                peer);
  }
  if (const double trees = reporter.Median("BM_ReadSceneIntoTrees"); trees >= 0.0) {
    std::printf("goal for text to detached trees: at most 10 ms; %s %.3f ms (%s)\n", what, trees,
                trees <= 10.0 ? "met" : "missed");
  }
  return 0;
}
