// The program in a browser page: `cardduel play` with the page's canvas as the window. The page
// gives the command line (the packed assets, the save in the browser's storage, a trace to the
// console when asked). Everything the game needs lives on the heap, as the frame loop goes on
// after main() has returned to the browser.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/browser_loop.h"
#include "app/command_line.h"
#include "app/game_host.h"
#include "app/game_startup.h"
#include "app/headless_player.h"
#include "app/headless_script.h"
#include "app/play_options.h"
#include "app/run_diagnostics.h"
#include "platform/assets/asset_database.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/desktop/browser_page.h"
#include "platform/desktop/desktop_haptics.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/mixer_audio.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/media/audio_clip.h"
#include "platform/render/renderer.h"
#include "platform/trace/trace.h"
#include "support/allocation_counter.h"

// Tells the page why the game cannot start, in place of its load screen.
EM_JS(void, ShowProblemOnPage, (const char* text), {
  var message = UTF8ToString(text);
  if (Module.showProblem) Module.showProblem(message);
});

// The page's ?frames=N: the game stops after N fixed frames and keeps drawing the last (0: never).
EM_JS(double, FramesToStopAt, (), {
  return Module.stopAtFrame || 0;
});

// Tells the page how many fixed frames have run, so a client can wait for a given one.
EM_JS(void, ShowFramesRun, (double frames), {
  Module.framesRun = frames;
});

// Tells the page's frame record what the picture met for the first time (meshes, textures,
// fonts, glyphs sent to the GPU): a frame with none is a steady one.
EM_JS(void, ShowFirstUses, (int firstUses), {
  Module.firstUses = firstUses;
});

namespace App {
namespace {

constexpr const char* kPrefix = "cardduel: ";

struct BrowserGame {
  explicit BrowserGame(const std::string& assetRoot) : assets(assetRoot) {}
  Engine::AssetDatabase assets;
  std::unique_ptr<Engine::Window> window;
  std::unique_ptr<Engine::Renderer> renderer;
  std::unique_ptr<Engine::MixerAudioBackend> audio;
  Engine::DesktopHapticsBackend haptics;
  std::ofstream traceFile;
  std::optional<Engine::TraceSession> session;
  std::optional<LogStateGuard> logState;
  std::optional<LogDropped> logDropped;
  std::optional<DiagnosticsCounter> diagnostics;
  Script script;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<ScriptPlayer> player;
  Engine::Disposable windowFeed;
  Engine::Disposable scriptFeed;
  Engine::FramePacer pacer;
  Engine::RenderOverlay overlay;
  double last = 0.0;
  std::int64_t framesRun = 0;
  std::int64_t stopAt = 0;
};

int Fail(const std::string& message) {
  std::cerr << kPrefix << message << '\n';
  ShowProblemOnPage(message.c_str());
  return 1;
}

// One animation frame: the events since the last, the fixed game frames due by real time, the
// picture. A paused game (the page lost focus) draws its still picture.
void Turn(BrowserGame& game) {
  Engine::Window& window = *game.window;
  window.PollEvents();
  if (window.Hidden()) {
    game.pacer.Reset();
    game.last = Engine::Window::Now();
    return;
  }
  const double now = Engine::Window::Now();
  game.overlay.paused = window.Paused();
  game.overlay.cameraOffset = game.haptics.CameraOffset(now);
  if (game.overlay.paused) game.pacer.Reset();
  int frames = game.overlay.paused ? 0 : game.pacer.Advance(now - game.last);
  game.last = now;
  if (game.stopAt > 0) frames = static_cast<int>(std::min<std::int64_t>(frames, game.stopAt - game.framesRun));
  Engine::Runtime& runtime = game.host->Runtime();
  for (int i = 0; i < frames; ++i) runtime.Frame(game.pacer.Step());
  game.framesRun += frames;
  if (frames > 0) ShowFramesRun(static_cast<double>(game.framesRun));
  const Engine::WindowMetrics& metrics = window.Metrics();
  game.renderer->Render(runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, game.overlay);
  ShowFirstUses(game.renderer->Stats().firstUses);
  window.Present();
}

int RunPlayInBrowser(const CommandLine& line) {
  PlayOptions options;
  std::string error;
  if (!ParsePlayOptions(line.words, options, error)) return Fail(error);
  if (options.screenshot || options.record) {
    return Fail("the browser build has no --screenshot or --record");
  }
  Engine::Random::InitState(options.seed);
  static std::unique_ptr<BrowserGame> kept;
  kept = std::make_unique<BrowserGame>(ResolveAssetRoot(line.assetRoot));
  BrowserGame& game = *kept;
  Engine::LoadReport report;
  if (!game.assets.LoadAll(report, false)) {
    std::cerr << report.Format() << '\n';
    return Fail("the game's assets have problems");
  }
  const std::vector<std::string>& scenes = game.assets.Settings().scenes;
  if (scenes.empty()) return Fail("the project lists no scenes to start in");
  const std::string scene = options.scene.value_or(scenes.front());

  Engine::WindowOptions windowOptions;
  windowOptions.width = options.window[0];
  windowOptions.height = options.window[1];
  Engine::WindowFailure failure = Engine::WindowFailure::None;
  game.window = Engine::Window::Open(windowOptions, failure, error);
  if (!game.window) return Fail(error);
  game.renderer = Engine::Renderer::Create(error);
  if (!game.renderer) return Fail("no usable WebGL 2 context: " + error);
  game.renderer->SetAssetRoot(game.assets.Root());

  // A script (the page's ?script=) plays its steps as the input, beside the player's fingers, so
  // its trace can be set beside a headless run's on the same screen.
  if (options.script) {
    ScriptChecks checks;
    checks.assets = &game.assets;
    checks.screenSize = {static_cast<float>(game.window->Metrics().drawableWidth),
                         static_cast<float>(game.window->Metrics().drawableHeight)};
    checks.objectIds = KnownObjectIds(game.assets);
    Engine::LoadReport problems;
    if (!LoadScript(*options.script, *options.script, checks, problems, game.script)) {
      std::cerr << problems.Format() << '\n';
      return Fail("the script has problems; nothing ran");
    }
  }

  // Without sound (a browser that refuses its audio) the game plays on silently.
  game.audio = Engine::MixerAudioBackend::Open(error);
  if (!game.audio) std::cerr << kPrefix << "no sound (" << error << "); playing without sound\n";
  // Every sound read now, so none is read from its file (and allocated for) when it first plays.
  if (game.audio) {
    for (const auto& [reference, asset] : game.assets.KindAssets()) {
      if (const auto* clip = dynamic_cast<const Engine::AudioClip*>(asset.get())) game.audio->Preload(*clip);
    }
  }

  if (options.trace) {
    game.traceFile.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!game.traceFile) return Fail("cannot write the trace to " + *options.trace);
  }
  game.logState.emplace();
  game.diagnostics.emplace(std::cerr);
  if (options.trace) {
    game.session.emplace(game.traceFile);
    Engine::Trace::Write("run.start", {{"scene", scene}, {"seed", options.seed}, {"steps", game.script.steps.size()}});
  } else {
    game.logDropped.emplace();
  }

  GameHostSettings settings;
  const Engine::WindowMetrics& metrics = game.window->Metrics();
  settings.screenSize = std::array<int, 2>{metrics.drawableWidth, metrics.drawableHeight};
  settings.safeArea = Engine::Browser::SafeArea(metrics);
  settings.audio = game.audio.get();
  settings.haptics = &game.haptics;
  settings.assets = &game.assets;
  settings.savePath = line.savePath.value_or(std::string(kBrowserSaveFolder) + "/save.db");
  settings.startup = InstallGameStartup;
  settings.startScene = scene;
  settings.traceEngine = options.trace.has_value();
  game.host = std::make_unique<GameHost>(std::move(settings));
  Engine::Input& input = Engine::Input::Current();
  game.windowFeed = game.window->FeedInput(input);
  if (!game.script.steps.empty()) {
    game.player = std::make_unique<ScriptPlayer>(game.script, [](const std::string& message) { std::cerr << message << '\n'; });
    game.scriptFeed = input.AddFeed([&game, &input] { game.player->RunDue(input, Engine::Time::GameTime()); });
  }
  if (!game.host->StartScene().Succeeded()) return Fail("the start scene \"" + scene + "\" could not be loaded");

  game.stopAt = static_cast<std::int64_t>(FramesToStopAt());
  game.last = Engine::Window::Now();
  RunOnAnimationFrames([&game] { Turn(game); }, &BenchSupport::AllocationCount);
}

}  // namespace
}  // namespace App

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const App::CommandLine line = App::ParseCommandLine(args);
  if (line.error.empty() && !line.help && (line.command.empty() || line.command == "play")) {
    return App::RunPlayInBrowser(line);
  }
  return App::Main(args);
}
