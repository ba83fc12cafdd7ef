#include "app/play_command.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "app/game_host.h"
#include "app/game_startup.h"
#include "app/headless_player.h"
#include "app/headless_script.h"
#include "app/play_recorder.h"
#include "app/run_diagnostics.h"
#include "platform/assets/asset_database.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/desktop/desktop_haptics.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/mixer_audio.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/media/audio_backend.h"
#include "platform/render/renderer.h"
#include "platform/store/save_location.h"
#include "platform/trace/trace.h"
#include "platform/ui/screen.h"

namespace App {
namespace {

// A bad word or an unlisted --scene gives 2; whatever fails once the words are accepted gives 1.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadCommandLine = 2;
constexpr const char* kPrefix = "cardduel: ";

// The save play uses: the player's, unless a screenshot (which, like a headless run, never
// touches it unless asked to) plays on one in memory.
std::optional<std::string> SavePathOf(const PlayOptions& options, const CommandLine& line) {
  if (options.screenshot && !line.savePath) return std::nullopt;
  return Engine::ResolveSavePath(line.savePath);
}

// The scene to start in, or none after saying why (with the exit status in `status`).
std::optional<std::string> StartScene(const PlayOptions& options, const Engine::AssetDatabase& assets,
                                      std::ostream& err, int& status) {
  const std::vector<std::string>& scenes = assets.Settings().scenes;
  if (options.scene) {
    if (std::find(scenes.begin(), scenes.end(), *options.scene) != scenes.end()) return options.scene;
    err << kPrefix << "--scene: no scene \"" << *options.scene << "\" in the build\n";
    status = kBadCommandLine;
    return std::nullopt;
  }
  if (scenes.empty()) {
    err << kPrefix << "the project lists no scenes to start in\n";
    status = kFailed;
    return std::nullopt;
  }
  return scenes.front();
}

// Opens a file the run writes before anything is played, so one that cannot be written stops it.
bool OpenOutput(const std::optional<std::string>& path, const char* what, std::ofstream& file, std::ostream& err) {
  if (!path) return true;
  file.open(*path, std::ios::binary | std::ios::trunc);
  if (file) return true;
  err << kPrefix << "cannot write " << what << " to " << *path << ": " << std::strerror(errno) << '\n';
  return false;
}

// --screenshot: frames as fast as they render, one a picture, the player's input left out; the
// last is written as a PNG. Gives the frames run.
std::int64_t RunForScreenshot(Engine::Window& window, Engine::Renderer& renderer, Engine::Runtime& runtime,
                              const PlayOptions& options, std::ostream& err, int& status) {
  Engine::FramePacer pacer;
  std::int64_t framesRun = 0;
  for (;;) {
    window.PollEvents();
    if (window.QuitRequested()) return framesRun;
    const Engine::WindowMetrics& metrics = window.Metrics();
    runtime.Frame(pacer.Step());
    ++framesRun;
    renderer.Render(runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, {});
    if (framesRun >= *options.frames) break;
    window.Present();
  }
  const Engine::WindowMetrics& metrics = window.Metrics();
  std::vector<std::uint8_t> pixels;
  renderer.ReadPixels(metrics.drawableWidth, metrics.drawableHeight, pixels);
  std::string error;
  if (!Engine::WritePng(*options.screenshot, metrics.drawableWidth, metrics.drawableHeight, pixels, error)) {
    err << kPrefix << error << '\n';
    status = kFailed;
  }
  return framesRun;
}

// The game in the window until it is closed (or the caller stops it): fixed frames paced to real
// time, none while paused or minimised, then one picture. Gives the frames run.
std::int64_t RunInWindow(Engine::Window& window, Engine::Renderer& renderer, Engine::Runtime& runtime,
                         const Engine::DesktopHapticsBackend& haptics, const PlayPictureDrawn& onDrawn) {
  Engine::FramePacer pacer;
  Engine::RenderOverlay overlay;
  std::int64_t framesRun = 0;
  double last = Engine::Window::Now();
  for (;;) {
    window.PollEvents();
    if (window.QuitRequested()) break;
    if (window.Hidden()) {
      // Minimised: nothing to draw, so sleep on the event queue and let no time build up.
      window.WaitForEvent(250);
      pacer.Reset();
      last = Engine::Window::Now();
      continue;
    }
    const double now = Engine::Window::Now();
    overlay.paused = window.Paused();
    overlay.cameraOffset = haptics.CameraOffset(now);
    if (overlay.paused) pacer.Reset();
    const int frames = overlay.paused ? 0 : pacer.Advance(now - last);
    last = now;
    // The fingers read above reach the game in the first frame's input phase, through the feed.
    for (int i = 0; i < frames; ++i) runtime.Frame(pacer.Step());
    framesRun += frames;

    const Engine::WindowMetrics& metrics = window.Metrics();
    renderer.Render(runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, overlay);
    if (onDrawn && !onDrawn(PlayPicture{window, runtime, renderer, overlay.paused, framesRun})) break;
    window.Present();
    if (overlay.paused) {
      window.WaitForEvent(50);       // a still picture needs no busy loop
      last = Engine::Window::Now();  // nor does the wait count once the game goes on
    }
  }
  return framesRun;
}

// A word of a printed command, quoted for a shell when it needs it.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/' || c == '=';
  });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What `--record` prints on quit: the command that replays the recording line for line.
void PrintReplay(const PlayOptions& options, const CommandLine& line, std::size_t recorded, std::int64_t framesRun,
                 Engine::Vector2 screen, std::ostream& out) {
  out << "recorded " << recorded << (recorded == 1 ? " finger event" : " finger events") << " in " << framesRun
      << " frames; replay with: cardduel headless --script " << ShellWord(*options.record) << " --seed " << options.seed
      << " --frames " << framesRun << " --screen " << screen.x << "x" << screen.y;
  if (options.scene) out << " --scene " << ShellWord(*options.scene);
  if (line.assetRoot) out << " --assets " << ShellWord(*line.assetRoot);
  out << '\n';
}

}  // namespace

int RunPlayCommand(const CommandLine& line, std::ostream& out, std::ostream& err, const PlayPictureDrawn& onDrawn) {
  PlayOptions options;
  std::string error;
  if (!ParsePlayOptions(line.words, options, error)) {
    err << kPrefix << error << '\n' << kPlayUsage;
    return kBadCommandLine;
  }
  const std::optional<std::string> savePath = SavePathOf(options, line);
  if (!CheckPlayFilesApart(options, savePath, error)) {
    err << kPrefix << error << '\n' << kPlayUsage;
    return kBadCommandLine;
  }
  if (options.help) {
    out << kPlayUsage;
    return kOk;
  }

  // Seeded before any game code runs, as headless does, so a replay draws the same numbers.
  Engine::Random::InitState(options.seed);
  Engine::AssetDatabase assets(ResolveAssetRoot(line.assetRoot));
  Engine::LoadReport report;
  if (!assets.LoadAll(report, false)) {
    err << report.Format() << '\n' << kPrefix << "the assets in " << assets.Root().string() << " have problems\n";
    return kFailed;
  }
  int status = kOk;
  const std::optional<std::string> scene = StartScene(options, assets, err, status);
  if (!scene) return status;

  // The window first: a machine without a display is told so before anything else happens.
  Engine::WindowOptions windowOptions;
  windowOptions.width = options.window[0];
  windowOptions.height = options.window[1];
  windowOptions.fullscreen = options.fullscreen;
  windowOptions.paced = !options.screenshot;
  Engine::WindowFailure failure = Engine::WindowFailure::None;
  std::unique_ptr<Engine::Window> window = Engine::Window::Open(windowOptions, failure, error);
  if (!window) {
    const bool noDisplay = failure == Engine::WindowFailure::NoDisplay;
    err << kPrefix << error << (noDisplay ? "; `cardduel headless` runs the game without a window\n" : "\n");
    return kFailed;
  }
  std::unique_ptr<Engine::Renderer> renderer = Engine::Renderer::Create(error);
  if (!renderer) {
    err << kPrefix << "no usable OpenGL 3.3 core context: " << error << '\n';
    return kFailed;
  }
  renderer->SetAssetRoot(assets.Root());
  const std::array<int, 2> screen{window->Metrics().drawableWidth, window->Metrics().drawableHeight};

  Script script;
  if (options.script) {
    ScriptChecks checks;
    checks.assets = &assets;
    checks.screenSize = {static_cast<float>(screen[0]), static_cast<float>(screen[1])};
    checks.objectIds = KnownObjectIds(assets);
    Engine::LoadReport problems;
    if (!LoadScript(*options.script, *options.script, checks, problems, script)) {
      err << problems.Format() << '\n' << kPrefix << "the script has problems; nothing ran\n";
      return kFailed;
    }
  }

  // Sound comes with the window; a screenshot, like a headless run, has none. Without a sound
  // device the game plays on silently.
  std::unique_ptr<Engine::MixerAudioBackend> audio;
  if (!options.screenshot) {
    audio = Engine::MixerAudioBackend::Open(error);
    if (!audio) err << kPrefix << "no sound device (" << error << "); playing without sound\n";
  }
  Engine::DesktopHapticsBackend haptics;

  std::ofstream traceFile;
  std::ofstream recordFile;
  if (!OpenOutput(options.trace, "the trace", traceFile, err) ||
      !OpenOutput(options.record, "the recording", recordFile, err)) {
    return kFailed;
  }

  std::int64_t framesRun = 0;
  std::size_t recorded = 0;
  Engine::Vector2 finalScreen{0.0f};
  {
    LogStateGuard logState;
    DiagnosticsCounter diagnostics(err);
    std::optional<LogDropped> logDropped;
    if (!options.trace) logDropped.emplace();
    // Without --trace no session is open and the lines go nowhere.
    std::optional<Engine::TraceSession> session;
    if (options.trace) {
      session.emplace(traceFile);
      Engine::Trace::Write("run.start", {{"scene", *scene}, {"seed", options.seed}, {"steps", script.steps.size()}});
    }
    GameHostSettings settings;
    settings.screenSize = screen;
    settings.audio = audio.get();
    settings.haptics = &haptics;
    settings.assets = &assets;
    settings.savePath = savePath;
    settings.startingSave = script.startingSave;
    settings.startup = InstallGameStartup;
    settings.startScene = *scene;
    settings.traceEngine = options.trace.has_value();
    GameHost host(std::move(settings));

    ScriptPlayer player(script, [&err](const std::string& message) { err << message << '\n'; });
    Engine::Input& input = Engine::Input::Current();
    std::optional<InputRecorder> recorder;
    if (options.record) recorder.emplace(input, host.StartingSave());
    // The player's fingers first, then the script's steps, each frame.
    Engine::Disposable windowFeed;
    if (!options.screenshot) windowFeed = window->FeedInput(input);
    Engine::Disposable scriptFeed;
    if (!script.steps.empty()) {
      scriptFeed = input.AddFeed([&player, &input] { player.RunDue(input, Engine::Time::GameTime()); });
    }

    // A refused start scene is an error diagnostic, counted below.
    if (host.StartScene().Succeeded()) {
      framesRun = options.screenshot ? RunForScreenshot(*window, *renderer, host.Runtime(), options, err, status)
                                     : RunInWindow(*window, *renderer, host.Runtime(), haptics, onDrawn);
    }
    scriptFeed.Dispose();
    windowFeed.Dispose();
    finalScreen = Engine::Screen::Size();
    // The save is committed as it is written, so closing needs nothing but taking scenes down.
    host.Quit();
    if (options.screenshot) player.ReportUnrun();
    const std::size_t errors = player.Failures() + diagnostics.Errors();
    if (options.trace) {
      Engine::Trace::Write("run.end", {{"errors", errors}});
      Engine::Trace::Flush();
    }
    if (errors > 0) {
      err << kPrefix << "the game had " << errors << (errors == 1 ? " error" : " errors") << '\n';
      status = kFailed;
    }
    if (recorder) {
      recordFile << recorder->Script();
      recorded = recorder->Steps();
    }
  }
  if (options.record) {
    recordFile.close();
    if (recordFile.fail()) {
      err << kPrefix << "could not write all of the recording to " << *options.record << '\n';
      return kFailed;
    }
    PrintReplay(options, line, recorded, framesRun, finalScreen, out);
  }
  if (options.trace) {
    traceFile.close();
    if (traceFile.fail()) {
      err << kPrefix << "could not write all of the trace to " << *options.trace << '\n';
      return kFailed;
    }
  }
  return status;
}

}  // namespace App
