// A whole duel of level 1, headless and in-process, on the repository's own "Game" scene and
// levels with seed 5: the start tap and the player's three scoring swipes while the opponent
// throws on its own cycle, through the same start-up as `cardduel headless`, until the win panel
// is up. Each frame is timed from one input phase to the next (logic, physics and applying the
// cuts; the cut itself runs on the slicing worker), and its heap allocations, the physics
// library's included (its pool takes chunks through operator new), are counted on the main thread only, so the worker's own are left out.
// Figures are medians over the repetitions:
// frame time p50 and p99, the worst frame and which one it was, allocations per frame once the
// first second of play is over, and game seconds per wall second for the whole level.
// Level 1 is timed a second time on a copy of the assets with 54 more parts beside its lane (59
// instead of 5), and its medians are printed as ratios of level 1's from the same run.
// Then every level is played once more to its end for the allocation goal alone: level 1 lost
// (the player only taps to start), levels 2, 3, 6 and 12 with the same swipes until the duel ends,
// and an hour of game time across the levels, rounds won and lost, each ended by the panel's
// button (next level or retry). Frames near a scene load are a reload's, not steady ones: the
// program prints the long run's main-thread allocations per reload against their goal (half of
// what a reload took while every load parsed its files). Allocations are counted
// through operator new and the C malloc family both.
// The program fails when a steady frame of any of these runs allocates on the main thread.
// Run in release: build/release/bench/duel_bench
// With --allocation_sites [N] it plays run N once (0: the level 1 win, the default; 1: the fuller
// level 1; 2 to 7: the runs above, in that order) and prints, instead of figures, the call stacks
// of the main thread's allocations in steady frames, grouped, so each can be traced to its source.
// With --reload_sites N it does the same for the frames of run N's first reload instead, and then
// sums them by the first frame of each stack that is the program's own code.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>
#include <cxxabi.h>
#include <execinfo.h>

#include "support/allocation_counter.h"
#include "support/median_reporter.h"
#include "support/smoke_run.h"
#include "support/temp_folder.h"
#include "app/command_line.h"
#include "app/headless_command.h"
#include "app/save_command.h"
#include "platform/core/runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

// The start tap, then three swipes that each point at the board as the camera shows it then, so
// all three are direct throws and the third wins level 1 with this seed.
constexpr const char* kWinningScript = R"([
  {"at": 0.3, "tap": [540, 960]},
  {"at": 0.6, "fingerDown": [540, 200]}, {"at": 0.7, "fingerUp": [540, 670]},
  {"at": 2.5, "fingerDown": [540, 200]}, {"at": 2.6, "fingerUp": [540, 1000]},
  {"at": 4.5, "fingerDown": [540, 200]}, {"at": 4.6, "fingerUp": [540, 935]}
])";
constexpr const char* kStartOnlyScript = R"([{"at": 0.3, "tap": [540, 960]}])";
constexpr double kStartTap = 0.3;
// Frames that begin this much game time after the start tap are steady play.
constexpr double kWarmUpSeconds = 1.0;

// An hour of play across the levels: each round taps to start, then either swipes six times (the
// level is often won) or lets the opponent win, and taps the panel's button (next level or retry,
// both at the same place) once the round is over.
std::string LongRunScript() {
  std::string script = "[";
  double at = kStartTap;
  auto step = [&](double time, const char* what, int x, int y) {
    char line[96];
    std::snprintf(line, sizeof line, "%s{\"at\": %.2f, \"%s\": [%d, %d]}", script.size() > 1 ? ",\n" : "", time,
                  what, x, y);
    script += line;
  };
  for (int round = 0; at < 3500.0; ++round) {
    step(at, "tap", 540, 960);
    if (round % 3 == 2) {
      at += 75.0;
    } else {
      double swipe = at + 0.3;
      for (const int y : {670, 1000, 935, 900, 950, 880}) {
        step(swipe, "fingerDown", 540, 200);
        step(swipe + 0.1, "fingerUp", 540, y);
        swipe += 2.0;
      }
      at += 16.0;
    }
    step(at, "tap", 540, 820);
    at += 1.5;
  }
  return script + "]";
}

// One whole level (or the long run) played headless with seed 5, until the channel `ending` is raised.
struct Scenario {
  const char* name;
  std::string script;
  int savedLevel;  // the level the save starts on (0 is level 1)
  const char* seconds;
  const char* ending;
  bool fuller = false;  // on the copy of the assets with ten times level 1's parts
};
// The first two are timed; all of them must not allocate once play is steady.
const std::vector<Scenario>& Scenarios() {
  static const std::vector<Scenario> scenarios = {
      {"level 1 won", kWinningScript, 0, "8", "events/OnGameWon"},
      {"level 1 won, ten times fuller", kWinningScript, 0, "8", "events/OnGameWon", true},
      {"level 1 lost", kStartOnlyScript, 0, "70", "events/OnGameLost"},
      {"level 2 to its end", kWinningScript, 1, "60", "events/OnGameEnded"},
      {"level 3 to its end", kWinningScript, 2, "60", "events/OnGameEnded"},
      {"level 6 to its end", kWinningScript, 5, "90", "events/OnGameEnded"},
      {"level 12 to its end", kWinningScript, 11, "90", "events/OnGameEnded"},
      {"an hour across the levels, won and lost", LongRunScript(), 0, "3600", "events/OnGameLost"},
  };
  return scenarios;
}
constexpr std::size_t kFullerScenario = 1;

// Level 1 with 54 more parts (18 stacks of two crates and a bottle) beside its lane: 59 parts
// instead of 5, the same level otherwise. Written into a copy of the project's assets in `folder`;
// its root, or empty with the reason in `error`.
std::string MakeFullerAssets(const TestSupport::TempFolder& folder, std::string& error) {
  namespace fs = std::filesystem;
  const fs::path root = folder.File("fuller-assets");
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::copy(App::ResolveAssetRoot(std::nullopt), root, fs::copy_options::recursive, ec);
  if (ec) {
    error = "the assets could not be copied: " + ec.message();
    return {};
  }
  const fs::path scene = root / "scenes" / "Level1.json";
  std::ifstream in(scene);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t end = text.rfind("\n  ]");
  if (end == std::string::npos) {
    error = "level 1's scene no longer ends its object list as expected";
    return {};
  }
  constexpr const char* kTail =
      R"({"type": "KnifeSliceableAsync", "isBaseObject": false}, )"
      R"({"type": "ObjectSlicerSample", "gameConfigs": "@GameConfigs", "capMaterial": "@SliceInside"}]})";
  std::string added;
  int id = 0;
  for (int stack = 0; stack < 18; ++stack) {
    const float x = static_cast<float>((stack % 6 < 3 ? -8 : 0) + 2 * (stack % 6) + (stack % 6 < 3 ? 0 : -2));
    const float z = 8.0f + 6.0f * static_cast<float>(stack / 6);
    char part[640];
    for (const float y : {0.5f, 1.5f}) {
      std::snprintf(part, sizeof part,
                    R"(,%s    {"id": "extra%d", "name": "ExtraCrate%d", "parent": "#target", "tag": "Cutable", )"
                    R"("position": [%.1f, %.1f, %.1f], "components": [{"type": "MeshFilter", "mesh": {"primitive": )"
                    R"("box"}}, {"type": "MeshRenderer", "materials": ["@Crate"]}, {"type": "Rigidbody", "mass": 1.0, )"
                    R"("isKinematic": false}, {"type": "BoxCollider"}, %s)",
                    "\n", id, id, x, y, z, kTail);
      added += part;
      ++id;
    }
    std::snprintf(part, sizeof part,
                  R"(,%s    {"id": "extra%d", "name": "ExtraBottle%d", "parent": "#target", "tag": "Cutable", )"
                  R"("position": [%.1f, 2.6, %.1f], "components": [{"type": "MeshFilter", "mesh": {"primitive": )"
                  R"("lathe", "segments": 16, "profile": [[0.3, -0.6], [0.34, 0.1], [0.12, 0.4], [0.1, 0.6]]}}, )"
                  R"({"type": "MeshRenderer", "materials": ["@BottleGlass"]}, {"type": "Rigidbody", "mass": 0.4, )"
                  R"("isKinematic": false}, {"type": "BoxCollider", "size": [0.68, 1.2, 0.68]}, %s)",
                  "\n", id, id, x, z, kTail);
    added += part;
    ++id;
  }
  text.insert(end, added);
  std::ofstream(scene, std::ios::trunc) << text;
  return root.string();
}

// Takes the trace and drops it, noting only whether a channel was raised: the run writes its
// lines whole, in batches, and none reach a disk.
class DiscardingBuffer final : public std::streambuf {
public:
  explicit DiscardingBuffer(std::string_view channel) : _channel(channel) {}
  bool SawChannel() const { return _saw; }

protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    if (std::string_view(text, static_cast<std::size_t>(count)).find(_channel) != std::string_view::npos) _saw = true;
    return count;
  }

private:
  std::string _channel;
  bool _saw = false;
};

struct Frame {
  std::int64_t number = 0;
  double gameTime = 0.0;  // at the frame's start
  double seconds = 0.0;
  std::uint64_t allocations = 0;
  bool loading = false;  // near a scene load: a reload's frame, not a steady one
};

struct LevelFigures {
  double p50 = 0.0, p99 = 0.0, worst = 0.0;  // microseconds
  std::int64_t worstFrame = 0;
  std::size_t frames = 0, steadyFrames = 0;
  std::uint64_t steadyAllocations = 0;  // over all steady frames
  std::size_t allocatingFrames = 0;     // steady frames that allocated
  std::int64_t firstAllocatingFrame = -1;
  std::int64_t lastFrame = 0;           // the last frame measured
  double realTimeFactor = 0.0;
  std::size_t reloads = 0;                // the game scene loaded again (retry, next level)
  std::uint64_t reloadAllocations = 0;    // in the frames around those loads
};

std::vector<LevelFigures> g_runs;
std::vector<LevelFigures> g_fullerRuns;
// The numbers of the last run's reload frames, which the side mode leaves out too.
std::vector<std::int64_t> g_loadingFrames;

// The side mode's record of one steady-frame allocation: its frame, size and call stack, kept in
// storage reserved up front so recording allocates nothing itself.
constexpr int kSiteDepth = 40;
struct AllocationSite {
  std::int64_t frame = 0;
  std::size_t size = 0;
  int depth = 0;
  void* stack[kSiteDepth] = {};
};
std::vector<AllocationSite> g_sites;
bool g_recordingSites = false;
std::int64_t g_siteFrame = 0;
// Frames before this one belong to the last reload, whose allocations are not listed: they would
// fill the record before the steady frames of a long run are reached.
std::int64_t g_sitesAfterReload = 0;
// Listing a reload's allocations instead: the first reload's frames are kept, the steady ones dropped.
bool g_reloadSites = false;

void RecordSite(std::size_t size) {
  if (!g_recordingSites || g_sites.size() == g_sites.capacity()) return;
  if (!g_reloadSites && g_siteFrame < g_sitesAfterReload) return;
  AllocationSite& site = g_sites.emplace_back();
  site.frame = g_siteFrame;
  site.size = size;
  site.depth = backtrace(site.stack, kSiteDepth);
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5));
  return values[at];
}

// Plays the scenario's level once, with its script and save in `folder`; false with the reason in
// `error` if the run failed.
// A reload's frames: from the frame before the scene loads (the tap that asks for it) to a second
// after (the new scene's first Starts and updates).
constexpr std::size_t kReloadFramesBefore = 2;
constexpr std::size_t kReloadFramesAfter = 60;
// Main-thread allocations a reload may make over those frames: half of what one made before a
// level's scenes were kept after their first load, measured by this program's hour run on the
// twelve levels of today: 8,923 per reload then, so 4,461.
constexpr double kReloadAllocationGoal = 4461.0;

bool PlayLevel(const Scenario& scenario, TestSupport::TempFolder& folder, LevelFigures& figures, std::string& error) {
  std::string assetRoot;
  if (scenario.fuller) {
    assetRoot = MakeFullerAssets(folder, error);
    if (assetRoot.empty()) return false;
  }
  const std::string scriptPath = folder.File("duel.json");
  std::ofstream(scriptPath, std::ios::trunc) << scenario.script;
  // Level 1 plays on a save in memory, as `cardduel headless` does by default; a later level on a
  // save file that starts there.
  const std::string savePath = folder.File("save.db");
  if (scenario.savedLevel > 0) {
    std::filesystem::remove(savePath);
    std::ostringstream saveOut, saveErr;
    // The catalogue holds chapters of four levels.
    const std::string chapter = std::to_string(scenario.savedLevel / 4);
    const std::string level = std::to_string(scenario.savedLevel % 4);
    if (App::RunSaveCommand({"set", "chapter", chapter}, savePath, saveOut, saveErr) != 0 ||
        App::RunSaveCommand({"set", "level", level}, savePath, saveOut, saveErr) != 0) {
      error = "the save could not be set up: " + saveErr.str();
      return false;
    }
  }

  std::vector<Frame> frames;
  frames.reserve(1 << 18);
  // The frame each game-scene load happened in, after the start-up's own.
  std::vector<std::size_t> reloadFrames;
  reloadFrames.reserve(1 << 12);
  Engine::Disposable loads;
  Clock::time_point frameStart{};
  std::uint64_t allocationsAtStart = 0;
  double firstGameTime = 0.0, lastGameTime = 0.0;
  Clock::time_point firstStart{}, lastStart{};
  Engine::Disposable hook;

  App::CommandLine line;
  line.command = "headless";
  line.words = {"--script", scriptPath, "--seconds", scenario.seconds, "--seed", "5"};
  if (scenario.savedLevel > 0) line.savePath = savePath;
  if (!assetRoot.empty()) line.assetRoot = assetRoot;
  DiscardingBuffer discard(scenario.ending);
  std::ostream trace(&discard);
  std::ostringstream err;
  const int status = App::RunHeadlessCommand(line, trace, err, [&](Engine::Runtime& runtime) {
    loads = runtime.Scenes().sceneLoaded.Subscribe([&](Engine::Scene& scene, Engine::LoadSceneMode) {
      if (scene.Name() == "Game" && !frames.empty() && frames.back().gameTime >= kStartTap) {
        const std::size_t at = frames.size() - 1;
        reloadFrames.push_back(at);
        const std::int64_t from = frames[at >= kReloadFramesBefore ? at - kReloadFramesBefore : 0].number;
        if (!g_reloadSites) {
          while (!g_sites.empty() && g_sites.back().frame >= from) g_sites.pop_back();
        } else if (reloadFrames.size() > 1) {
          g_recordingSites = false;
        }
        g_sitesAfterReload = frames[at].number + static_cast<std::int64_t>(kReloadFramesAfter);
      }
    });
    hook = runtime.AddHook(Engine::FrameHook::Input, [&] {
      const Clock::time_point now = Clock::now();
      const std::uint64_t allocations = BenchSupport::ThisThreadAllocationCount();
      const Engine::Clock& clock = runtime.GetClock();
      if (frameStart != Clock::time_point{}) {
        Frame& previous = frames.back();
        previous.seconds = std::chrono::duration<double>(now - frameStart).count();
        previous.allocations = allocations - allocationsAtStart;
      } else {
        firstStart = now;
        firstGameTime = clock.gameTime;
      }
      lastStart = now;
      lastGameTime = clock.gameTime;
      frames.push_back({clock.frameCount, clock.gameTime, -1.0, 0});
      frameStart = now;
      g_siteFrame = clock.frameCount;
      g_recordingSites =
          clock.gameTime + 1e-9 >= kStartTap + kWarmUpSeconds && !(g_reloadSites && reloadFrames.size() > 1);
      // Read again so this hook's own bookkeeping is not the frame's.
      allocationsAtStart = BenchSupport::ThisThreadAllocationCount();
    });
  });
  hook.Dispose();
  loads.Dispose();
  g_recordingSites = false;
  if (status != 0) {
    error = "the headless run failed: " + err.str();
    return false;
  }
  if (!discard.SawChannel()) {
    error = std::string("the run ") + scenario.name + " no longer raises " + scenario.ending;
    return false;
  }
  // The last frame has no next input phase to end it.
  if (!frames.empty()) frames.pop_back();
  if (frames.size() < 2) {
    error = "the run played no frames";
    return false;
  }
  figures = {};
  for (const std::size_t at : reloadFrames) {
    const std::size_t from = at >= kReloadFramesBefore ? at - kReloadFramesBefore : 0;
    for (std::size_t i = from; i < std::min(frames.size(), at + kReloadFramesAfter); ++i) {
      if (!frames[i].loading) figures.reloadAllocations += frames[i].allocations;
      frames[i].loading = true;
    }
  }
  figures.reloads = reloadFrames.size();
  g_loadingFrames.clear();
  for (const Frame& frame : frames) {
    if (frame.loading) g_loadingFrames.push_back(frame.number);
  }
  std::vector<double> micros;
  micros.reserve(frames.size());
  const Frame* worst = &frames.front();
  for (const Frame& frame : frames) {
    micros.push_back(frame.seconds * 1e6);
    if (frame.seconds > worst->seconds) worst = &frame;
    if (frame.gameTime + 1e-9 >= kStartTap + kWarmUpSeconds && !frame.loading) {
      ++figures.steadyFrames;
      figures.steadyAllocations += frame.allocations;
      if (frame.allocations > 0) {
        if (figures.allocatingFrames == 0) figures.firstAllocatingFrame = frame.number;
        ++figures.allocatingFrames;
      }
    }
  }
  figures.frames = frames.size();
  figures.lastFrame = frames.back().number;
  figures.p50 = Percentile(micros, 0.50);
  figures.p99 = Percentile(micros, 0.99);
  figures.worst = worst->seconds * 1e6;
  figures.worstFrame = worst->number;
  const double wall = std::chrono::duration<double>(lastStart - firstStart).count();
  figures.realTimeFactor = wall > 0.0 ? (lastGameTime - firstGameTime) / wall : 0.0;
  return true;
}

void PlayTimed(benchmark::State& state, std::size_t scenario, std::vector<LevelFigures>& runs) {
  TestSupport::TempFolder folder;
  for (auto _ : state) {
    LevelFigures figures;
    std::string error;
    if (!PlayLevel(Scenarios()[scenario], folder, figures, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(figures.p99 / 1e6);
    state.counters["p50_us"] = figures.p50;
    state.counters["worst_us"] = figures.worst;
    state.counters["steady_allocs"] = static_cast<double>(figures.steadyAllocations);
    state.counters["x_real_time"] = figures.realTimeFactor;
    runs.push_back(figures);
  }
}

template <typename Value>
Value Median(std::vector<Value> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One line of a symbolised stack: "module(mangled+offset) [address]" with the name demangled.
std::string FrameName(const char* symbol) {
  std::string line(symbol);
  const std::size_t open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
  const std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
  std::free(demangled);
  constexpr std::size_t kLongest = 180;
  if (name.size() > kLongest) name = name.substr(0, kLongest) + "...";
  return name;
}

// Whether a symbolised frame is the program's own code rather than the standard or a parsing
// library's, or an address without a name.
bool IsOwnFrame(const std::string& name) {
  for (const std::string_view skipped : {"std::", "void std::", "__gnu", "nlohmann::", "operator new", "malloc", "/",
                                         "build/", "bool std::", "fmt::"}) {
    if (name.starts_with(skipped)) return false;
  }
  return true;
}

// Sums the groups by the first three frames of the program's own code in each stack, most
// allocations first: where a reload's many call stacks come from.
template <typename Order>
void PrintOwnCallers(const Order& order) {
  std::map<std::string, std::size_t> callers;
  for (const auto* entry : order) {
    const std::vector<void*>& stack = entry->first;
    char** symbols = backtrace_symbols(stack.data(), static_cast<int>(stack.size()));
    std::string key;
    int own = 0;
    for (std::size_t i = 0; symbols != nullptr && i < stack.size() && own < 3; ++i) {
      const std::string name = FrameName(symbols[i]);
      if (!IsOwnFrame(name)) continue;
      key += (own++ > 0 ? "\n      <- " : "") + name;
    }
    std::free(symbols);
    callers[key] += entry->second.frames.size();
  }
  std::vector<std::pair<std::string, std::size_t>> sorted(callers.begin(), callers.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  for (const auto& [key, count] : sorted) std::printf("%6zu  %s\n", count, key.c_str());
}

// Plays the level once recording steady-frame allocations, and prints them grouped by call stack,
// most frequent first.
int PrintAllocationSites(const Scenario& scenario) {
  g_sites.reserve(g_reloadSites ? 1 << 16 : 1 << 14);
  void* warm[4];
  backtrace(warm, 4);  // the first call loads the unwinder, which allocates
  BenchSupport::ObserveThisThreadAllocations(&RecordSite);
  LevelFigures figures;
  std::string error;
  TestSupport::TempFolder folder;
  const bool played = PlayLevel(scenario, folder, figures, error);
  BenchSupport::ObserveThisThreadAllocations(nullptr);
  if (!played) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  struct Group {
    std::vector<std::int64_t> frames;
    std::size_t bytes = 0;
  };
  // The first three entries are the recorder, the counting allocator and operator new.
  constexpr int kSkipped = 3;
  std::map<std::vector<void*>, Group> groups;
  std::size_t counted = 0;
  for (const AllocationSite& site : g_sites) {
    // The frame that ends the run (shutting down) is not measured.
    if (site.frame > figures.lastFrame) continue;
    if (std::binary_search(g_loadingFrames.begin(), g_loadingFrames.end(), site.frame) != g_reloadSites) continue;
    ++counted;
    std::vector<void*> stack(site.stack + std::min(kSkipped, site.depth), site.stack + site.depth);
    Group& group = groups[stack];
    group.frames.push_back(site.frame);
    group.bytes += site.size;
  }
  std::vector<const std::pair<const std::vector<void*>, Group>*> order;
  for (const auto& entry : groups) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto* a, const auto* b) { return a->second.frames.size() > b->second.frames.size(); });
  if (g_reloadSites) {
    std::printf("%s: %zu allocations on the main thread in its first reload, in %zu call stacks\n", scenario.name,
                counted, groups.size());
    PrintOwnCallers(order);
    return 0;
  }
  std::printf("%s: %zu steady-frame allocations on the main thread in %zu call stacks (%zu steady frames)\n",
              scenario.name, counted, groups.size(), figures.steadyFrames);
  for (const auto* entry : order) {
    const std::vector<void*>& stack = entry->first;
    const Group& group = entry->second;
    std::printf("\n%zu allocations, %zu bytes, frames", group.frames.size(), group.bytes);
    for (std::size_t i = 0; i < group.frames.size() && i < 12; ++i)
      std::printf(" %lld", static_cast<long long>(group.frames[i]));
    std::printf("%s\n", group.frames.size() > 12 ? " ..." : "");
    char** symbols = backtrace_symbols(stack.data(), static_cast<int>(stack.size()));
    for (std::size_t i = 0; i < stack.size(); ++i)
      std::printf("    %s\n", symbols != nullptr ? FrameName(symbols[i]).c_str() : "?");
    std::free(symbols);
  }
  return 0;
}

struct Summary {
  double p50 = 0.0, p99 = 0.0;
  std::uint64_t steadyAllocations = 0;
};

// Prints a timed benchmark's medians over its runs and returns them.
Summary Summarise(const char* name, const std::vector<LevelFigures>& runs) {
  auto pick = [&runs](auto field) {
    std::vector<double> values;
    for (const LevelFigures& run : runs) values.push_back(field(run));
    return Median(values);
  };
  const double p50 = pick([](const LevelFigures& r) { return r.p50; });
  const double p99 = pick([](const LevelFigures& r) { return r.p99; });
  const double factor = pick([](const LevelFigures& r) { return r.realTimeFactor; });
  // The worst frame of the median run by its worst frame, so the frame number goes with the figure.
  std::vector<LevelFigures> byWorst = runs;
  std::sort(byWorst.begin(), byWorst.end(),
            [](const LevelFigures& a, const LevelFigures& b) { return a.worst < b.worst; });
  const LevelFigures& worst = byWorst[byWorst.size() / 2];
  std::map<std::int64_t, int> worstFrames;
  for (const LevelFigures& run : runs) ++worstFrames[run.worstFrame];
  const LevelFigures& first = runs.front();
  const double perFrame =
      first.steadyFrames > 0 ? static_cast<double>(first.steadyAllocations) / first.steadyFrames : 0.0;

  std::printf("%s (%zu runs, %zu frames each): frame p50 %.1f us, p99 %.1f us (goal 500 us, %.2f x the goal)\n", name,
              runs.size(), first.frames, p50, p99, p99 / 500.0);
  std::printf("  worst frame %.1f us at frame %lld (worst frames of the runs:", worst.worst,
              static_cast<long long>(worst.worstFrame));
  for (const auto& [frame, count] : worstFrames) std::printf(" %lld x%d", static_cast<long long>(frame), count);
  std::printf(")\n");
  std::printf("  steady frames (from %.1f s of game time): %zu; main-thread allocations %llu (%.2f per frame) in %zu "
              "frames, first at frame %lld (goal 0)\n",
              kStartTap + kWarmUpSeconds, first.steadyFrames, static_cast<unsigned long long>(first.steadyAllocations),
              perFrame, first.allocatingFrames, static_cast<long long>(first.firstAllocatingFrame));
  std::printf("  whole level: %.0f x real time (goal 300 x, %.2f x the goal)\n", factor, factor / 300.0);
  return {p50, p99, first.steadyAllocations};
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--allocation_sites" || std::string_view(argv[i]) == "--reload_sites") {
      g_reloadSites = std::string_view(argv[i]) == "--reload_sites";
      const int run = i + 1 < argc ? std::atoi(argv[i + 1]) : 0;
      const int kRuns = static_cast<int>(Scenarios().size());
      if (run < 0 || run >= kRuns) {
        std::fprintf(stderr, "%s takes a run from 0 to %d\n", argv[i], kRuns - 1);
        return 2;
      }
      return PrintAllocationSites(Scenarios()[static_cast<std::size_t>(run)]);
    }
  }
  const bool smoke = BenchSupport::IsSmokeRun(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Each repetition plays the whole level once; the time column is that run's p99 frame.
  benchmark::RegisterBenchmark("BM_DuelLevel1", [](benchmark::State& state) { PlayTimed(state, 0, g_runs); })
      ->Iterations(1)
      ->Repetitions(smoke ? 1 : 5)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_DuelFullerLevel1",
                               [](benchmark::State& state) { PlayTimed(state, kFullerScenario, g_fullerRuns); })
      ->Iterations(1)
      ->Repetitions(smoke ? 1 : 5)
      ->UseManualTime()
      ->Unit(benchmark::kMicrosecond);
  BenchSupport::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (g_runs.empty() || g_fullerRuns.empty()) return 1;

  const Summary level1 = Summarise("BM_DuelLevel1", g_runs);
  const Summary fuller = Summarise("BM_DuelFullerLevel1", g_fullerRuns);
  std::printf("  ten times fuller against level 1 in this run: frame p50 %.2f x, p99 %.2f x (goal 1.5 x)\n",
              fuller.p50 / level1.p50, fuller.p99 / level1.p99);

  // The other runs, once each, for the allocation goal alone (and the reloads of the long run).
  bool allocated = level1.steadyAllocations > 0 || fuller.steadyAllocations > 0;
  TestSupport::TempFolder folder;
  for (std::size_t i = kFullerScenario + 1; i < Scenarios().size(); ++i) {
    const Scenario& scenario = Scenarios()[i];
    LevelFigures figures;
    std::string error;
    if (!PlayLevel(scenario, folder, figures, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::printf("  %s (%zu frames): main-thread allocations %llu in %zu of %zu steady frames%s\n", scenario.name,
                figures.frames, static_cast<unsigned long long>(figures.steadyAllocations), figures.allocatingFrames,
                figures.steadyFrames, figures.steadyAllocations > 0 ? " (goal 0)" : "");
    if (figures.reloads > 0) {
      const double perReload =
          static_cast<double>(figures.reloadAllocations) / static_cast<double>(figures.reloads);
      std::printf("    %zu reloads (retry or next level): %.0f main-thread allocations per reload (goal %.0f, %.2f x "
                  "the goal), over the frames from %zu before each load to %zu after; %.0f x real time\n",
                  figures.reloads, perReload, kReloadAllocationGoal, perReload / kReloadAllocationGoal,
                  kReloadFramesBefore, kReloadFramesAfter, figures.realTimeFactor);
    }
    allocated = allocated || figures.steadyAllocations > 0;
  }
  if (allocated) {
    std::printf("FAILED: a steady frame allocated on the main thread; --allocation_sites N shows where\n");
    return 1;
  }
  return 0;
}
