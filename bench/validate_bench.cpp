// Checking an asset root whose scene has 50,000 objects (`cardduel validate`), against loading the
// same root and scene, as a headless run does before its first frame. Goal: the check costs at
// most 3 x the load; it prints both medians of seven repetitions and their ratio.
//
// Loading a project of 100,000 tags against one of 25,000 shows the tags load in time linear in
// their number: it prints the ratio of the time per tag, about 1 (each new tag was once compared
// with every earlier one, which made it about 4).
//
// It also counts the heap allocations of checks of two sizes of the same scene and fails when a
// check allocates more per object for the larger one: a check that grows faster than its file
// (such as copying a table of every object for each object) shows there deterministically, so the
// test suite's smoke run catches it too.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "platform/assets/asset_database.h"
#include "platform/assets/type_builder.h"
#include "platform/assets/validator.h"
#include "platform/core/data_asset.h"
#include "platform/core/scene.h"
#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "support/smoke_run.h"
#include "support/temp_folder.h"

namespace {

using namespace Engine;
namespace fs = std::filesystem;

constexpr int kObjects = 50'000;
constexpr int kSmokeObjects = 2'000;
constexpr int kFewTags = 25'000;

class BenchConfig final : public DataAsset {
public:
  float throwForce = 10.0f;
};

class BenchCard final : public Component {
public:
  std::int32_t power = 0;
  std::string title;
  Ref<BenchConfig> config;
  Ref<SceneObject> target;
  Ref<BenchCard> peer;
  ResponseList<> onHit;
};

const TypeRegistration registration([] {
  RegisterDataAsset<BenchConfig>("BenchConfig").Field("throwForce", &BenchConfig::throwForce);
  RegisterComponent<BenchCard>("BenchCard")
      .Field("power", &BenchCard::power)
      .Field("title", &BenchCard::title)
      .Field("config", &BenchCard::config)
      .Required()
      .Field("target", &BenchCard::target)
      .Field("peer", &BenchCard::peer)
      .Field("onHit", &BenchCard::onHit)
      .Validate([](const BenchCard& card, ValidationContext& context) {
        if (card.power < 0) context.ErrorAt("/power", "power must not be negative");
      });
});

void WriteFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

// Groups of ten: a root, a chain of three below it and six more children of the root; every
// fiftieth object is a copy of a template. Every object that is not a copy has a card with
// references across groups and into the project. Nothing in it is wrong.
std::string GenerateScene(int objects) {
  std::string text = "{\"objects\": [\n";
  for (int i = 0; i < objects; ++i) {
    const int parent = i % 10 == 0 ? -1 : (i % 10 <= 3 ? i - 1 : i - i % 10);
    const int other = (i + 7) % objects;
    text += fmt::format(R"(  {{"id": "o{}", "name": "Card {}")", i, i);
    if (parent >= 0) text += fmt::format(R"(, "parent": "#o{}")", parent);
    text += fmt::format(R"(, "position": [{}.5, {}, -{}.25])", i % 7, i % 3, i % 11);
    if (i % 50 == 25) {
      text += R"(, "template": "Crate")";
    } else {
      const int peer = (i + 1) % 50 == 25 ? (i + 2) % objects : (i + 1) % objects;
      text += fmt::format(
          R"(, "components": [{{"type": "BenchCard", "power": {}, "title": "Card {}", "config": "@CardConfig", )"
          R"("target": "#o{}", "peer": "#o{}/BenchCard", )"
          R"("onHit": [{{"target": "#o{}", "call": "SetActive", "args": [true]}}]}}])",
          i % 100, i, other, peer, other);
    }
    text += i + 1 < objects ? "},\n" : "}\n";
  }
  text += "]}\n";
  return text;
}

// An asset root with the project, one data asset, one template and the scene "Big".
class BenchRoot {
public:
  explicit BenchRoot(int objects) : _root(fs::path(_folder.File("assets"))), _objects(objects) {
    WriteFile(_root / "project.json", R"({"scenes": ["Big"], "tags": ["Card"]})");
    WriteFile(_root / "data/CardConfig.json", R"({"type": "BenchConfig", "throwForce": 12})");
    WriteFile(_root / "prefabs/Crate.json",
              R"({"objects": [{"id": "crate", "components": [{"type": "BenchCard", "config": "@CardConfig"}]},)"
              R"( {"id": "lid", "parent": "#crate"}]})");
    WriteFile(_root / "scenes/Big.json", GenerateScene(objects));
  }
  const fs::path& Root() const { return _root; }
  int Objects() const { return _objects; }

private:
  TestSupport::TempFolder _folder;
  fs::path _root;
  int _objects;
};

const BenchRoot* g_root = nullptr;

// The peer: the project, data assets and templates loaded, and the scene read into a detached
// scene, which is what the check reads too before it checks anything.
void BM_LoadRootAndScene(benchmark::State& state) {
  for (auto _ : state) {
    LoadReport report;
    AssetDatabase database(g_root->Root());
    ObjectTree tree;
    if (!database.LoadAll(report) || !database.ReadScene("Big", tree, report)) {
      state.SkipWithError(("the generated root does not load: " + report.Format()).c_str());
      break;
    }
    Scene scene("Big", 0);
    for (auto& root : tree.roots) scene.AdoptRoot(std::move(root));
    benchmark::DoNotOptimize(scene.RootCount());
  }
  state.counters["objects"] = g_root->Objects();
}
BENCHMARK(BM_LoadRootAndScene)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_ValidateRoot(benchmark::State& state) {
  for (auto _ : state) {
    LoadReport report;
    const ValidationSummary summary = ValidateAssetRoot(g_root->Root(), report);
    if (report.HasErrors() || summary.scenes != 1) {
      state.SkipWithError(("the generated root has problems: " + report.Format()).c_str());
      break;
    }
  }
  state.counters["objects"] = g_root->Objects();
}
BENCHMARK(BM_ValidateRoot)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

// An asset root of a project with `tags` tags, the last on the scene's one object.
class TagRoot {
public:
  explicit TagRoot(int tags) : _root(fs::path(_folder.File("assets"))) {
    std::string project = R"({"scenes": ["Tags"], "tags": [)";
    for (int i = 0; i < tags; ++i) project += fmt::format(R"({}"Tag{}")", i == 0 ? "" : ", ", i);
    WriteFile(_root / "project.json", project + "]}");
    WriteFile(_root / "scenes/Tags.json", fmt::format(R"({{"objects": [{{"id": "o", "tag": "Tag{}"}}]}})", tags - 1));
  }
  const fs::path& Root() const { return _root; }

private:
  TestSupport::TempFolder _folder;
  fs::path _root;
};

const TagRoot* g_fewTags = nullptr;
const TagRoot* g_manyTags = nullptr;

void LoadTags(benchmark::State& state, const TagRoot& root) {
  for (auto _ : state) {
    LoadReport report;
    AssetDatabase database(root.Root());
    ObjectTree tree;
    if (!database.LoadAll(report) || !database.ReadScene("Tags", tree, report)) {
      state.SkipWithError(("the tag root does not load: " + report.Format()).c_str());
      break;
    }
    benchmark::DoNotOptimize(tree.roots.size());
  }
}
void BM_LoadFewTags(benchmark::State& state) { LoadTags(state, *g_fewTags); }
void BM_LoadManyTags(benchmark::State& state) { LoadTags(state, *g_manyTags); }
BENCHMARK(BM_LoadFewTags)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadManyTags)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

double AllocationsPerObject(int objects) {
  const BenchRoot root(objects);
  LoadReport report;
  const std::uint64_t before = BenchSupport::AllocationCount();
  ValidateAssetRoot(root.Root(), report);
  const std::uint64_t allocations = BenchSupport::AllocationCount() - before;
  if (report.HasErrors()) std::fprintf(stderr, "the generated root has problems:\n%s\n", report.Format().c_str());
  return static_cast<double>(allocations) / objects;
}

}  // namespace

int main(int argc, char** argv) {
  const bool smoke = BenchSupport::IsSmokeRun(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const BenchRoot root(smoke ? kSmokeObjects : kObjects);
  g_root = &root;
  const int fewTags = smoke ? 1'000 : kFewTags;
  const TagRoot few(fewTags), many(4 * fewTags);
  g_fewTags = &few;
  g_manyTags = &many;
  BenchSupport::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const char* what = reporter.Repeated() ? "median" : "one run";
  const double load = reporter.Median("BM_LoadRootAndScene");
  const double check = reporter.Median("BM_ValidateRoot");
  if (load > 0.0 && check >= 0.0) {
    const double ratio = check / load;
    std::printf("\nscene of %d objects: validate %s %.1f ms = %.2f x loading it (%.1f ms); goal at most 3 x (%s)\n",
                root.Objects(), what, check, ratio, load, ratio <= 3.0 ? "met" : "missed");
  }

  const double fewTime = reporter.Median("BM_LoadFewTags");
  const double manyTime = reporter.Median("BM_LoadManyTags");
  if (fewTime > 0.0 && manyTime > 0.0) {
    std::printf("project of %d tags: load %s %.1f ms = %.2f x per tag what %d tags took (%.1f ms); linear is about 1\n",
                4 * fewTags, what, manyTime, manyTime / (4.0 * fewTime), fewTags, fewTime);
  }

  // A check that grows with its file allocates about as much per object for either size (fixed
  // costs such as the project weigh a little more in the smaller one; hash tables growing in steps
  // a little more in the larger one).
  const double small = AllocationsPerObject(1'000);
  const double large = AllocationsPerObject(4'000);
  std::printf("allocations per object checked: %.1f for 1,000 objects, %.1f for 4,000\n", small, large);
  if (large > 1.2 * small) {
    std::fprintf(stderr, "checking 4 x the objects allocated %.2f x as much per object; expected at most 1.2 x\n",
                 large / small);
    return 1;
  }
  return 0;
}
