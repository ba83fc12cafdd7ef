/*
 * Runs the game in a window from a list of command words, or renders a fixed number of frames and
 * writes the last one as a PNG. ParsePlayOptions turns the words into a PlayOptions;
 * RunPlayCommand then sets things up in order: assets, window, renderer, script, sound, output
 * files, and last the GameHost with its frame loop. Window pointers and script steps both reach
 * the game through the same Engine::Input, whose finger events InputRecorder listens to. Problems
 * found before the loop return at once; those found during the run are kept in a status, so that
 * the scenes are still taken down and the output files finished.
 */
#include "app/play_command.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/game_host.h"
#include "app/game_startup.h"
#include "app/headless_player.h"
#include "app/headless_script.h"
#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/desktop/desktop_haptics.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/mixer_audio.h"
#include "platform/desktop/window.h"
#include "platform/input/input.h"
#include "platform/media/audio_backend.h"
#include "platform/media/haptics.h"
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

// The whole text has to be the number: "12x" stops at the x and is rejected, as are an empty text
// and a value too large for T. from_chars skips no spaces and takes no leading plus.
template <class T>
std::optional<T> ParseNumber(const std::string& text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" leaves "960x2" for the
// height, which is no number. Both sides must be from 1 to 16384.
std::optional<std::array<int, 2>> ParseSize(const std::string& text) {
  const std::size_t x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  const auto w = ParseNumber<int>(text.substr(0, x));
  const auto h = ParseNumber<int>(text.substr(x + 1));
  if (!w || !h || *w < 1 || *h < 1 || *w > 16384 || *h > 16384) return std::nullopt;
  return std::array<int, 2>{*w, *h};
}

// Options that take a value. A name added here also needs a branch in ParsePlayOptions, or its
// value is read and dropped.
constexpr const char* kValueOptions[] = {"--window", "--screenshot", "--frames", "--script",
                                         "--seed",   "--scene",      "--record", "--trace"};

// Writes the fingers as they are delivered, with the game time of the frame they reach, as the
// steps of a headless script: replayed with the same seed and screen, the game gets the same input
// in the same frames.
class InputRecorder {
public:
  explicit InputRecorder(Engine::Input& input) {
    _subscriptions.push_back(input.fingerDown.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerDown", e); }));
    _subscriptions.push_back(input.fingerMove.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerMove", e); }));
    _subscriptions.push_back(input.fingerUp.Subscribe([this](const Engine::FingerEvent& e) { Add("fingerUp", e); }));
  }
  // The handlers hold this object's address, so they are removed before it goes.
  ~InputRecorder() {
    for (Engine::Disposable& subscription : _subscriptions) subscription.Dispose();
  }
  // A copy would sit at another address than the one the handlers captured; the recorder stays
  // where it was built.
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  std::size_t Steps() const { return _steps; }
  const std::string& Text() const { return _text; }
  // The steps are kept without the enclosing brackets. With no events the result is "[" and "]" on
  // two lines, still a valid empty array.
  std::string Script() const { return "[\n" + _text + (_text.empty() ? "]\n" : "\n]\n"); }

private:
  void Add(const char* action, const Engine::FingerEvent& e) {
    // Round-trip precision: the replay must reach the same frame and the same pixel.
    char line[256];
    // 17 significant digits restore a double exactly and 9 a float. The comma goes in front of
    // each step but the first, so the list has no trailing one. snprintf cuts off what does not
    // fit, so a longer format must still stay within the buffer.
    std::snprintf(line, sizeof line, "%s  {\"at\": %.17g, \"%s\": [%.9g, %.9g], \"finger\": %d}", _steps == 0 ? "" : ",\n",
                  Engine::Time::GameTime(), action, static_cast<double>(e.position.x),
                  static_cast<double>(e.position.y), e.finger);
    _text += line;
    ++_steps;
  }

  std::vector<Engine::Disposable> _subscriptions;
  std::string _text;
  std::size_t _steps = 0;
};

}  // namespace

// Looks up the part before the first '=', so "--seed=7" is found as "--seed"; a word without '='
// is compared whole. The help words are not known here: ParsePlayOptions handles them before it
// asks.
bool IsPlayOption(const std::string& word) {
  const std::string name = word.substr(0, word.find('='));
  if (name == "--fullscreen") return true;
  return std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                      [&name](const char* known) { return name == known; }) != std::end(kValueOptions);
}

// One pass from left to right, in which a repeated option keeps its last value. On false,
// `options` may already hold the values read before the mistake.
bool ParsePlayOptions(const std::vector<std::string>& words, PlayOptions& options, std::string& error) {
  options = {};
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string name = words[i];
    std::optional<std::string> value;
    // An empty value still counts as given: "--scene=" yields an empty name and does not take the
    // next word.
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name = name.substr(0, equals);
    }
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (name == "--fullscreen") {
      options.fullscreen = true;
      continue;
    }
    if (!IsPlayOption(name)) {
      error = "unknown word " + words[i];
      return false;
    }
    if (!value) {
      // A next word starting with "--" is read as another option, so "--record --seed 1" reports
      // that --record needs a value. A value that itself starts with "--" has to be written as
      // --record=VALUE.
      if (i + 1 >= words.size() || words[i + 1].starts_with("--")) {
        error = name + " needs a value";
        return false;
      }
      // Moves past the value too, so the loop does not take it for an option.
      value = words[++i];
    }
    if (name == "--window") {
      const auto size = ParseSize(*value);
      if (!size) {
        error = "--window needs a size WxH in points, such as 540x960, not \"" + *value + "\"";
        return false;
      }
      options.window = *size;
    } else if (name == "--frames") {
      const auto frames = ParseNumber<std::int64_t>(*value);
      if (!frames || *frames < 1) {
        error = "--frames needs a whole number of frames above 0, not \"" + *value + "\"";
        return false;
      }
      options.frames = *frames;
    } else if (name == "--seed") {
      // The unsigned type turns away a minus sign, so "-1" is an error and does not wrap round to
      // a huge seed.
      const auto seed = ParseNumber<std::uint64_t>(*value);
      if (!seed) {
        error = "--seed needs a whole number from 0, not \"" + *value + "\"";
        return false;
      }
      options.seed = *seed;
    } else if (name == "--screenshot") {
      options.screenshot = *value;
    } else if (name == "--script") {
      options.script = *value;
    } else if (name == "--scene") {
      options.scene = *value;
    } else if (name == "--record") {
      options.record = *value;
    } else if (name == "--trace") {
      options.trace = *value;
    }
  }
  // Checked after the loop because the two options may come in either order.
  if (options.screenshot.has_value() != options.frames.has_value()) {
    error = options.screenshot ? "--screenshot needs --frames N: the frame to write"
                               : "--frames is for --screenshot; a game in the window runs until it is closed";
    return false;
  }
  return true;
}

// Locals are destroyed in reverse order, and later ones point to earlier ones: the host holds the
// address of `assets`, and the trace session writes to `traceFile`. Keep the declarations in this
// order.
int RunPlayCommand(const CommandLine& line, std::ostream& out, std::ostream& err, const PlayPictureDrawn& onDrawn) {
  PlayOptions options;
  std::string error;
  if (!ParsePlayOptions(line.words, options, error)) {
    err << kPrefix << error << '\n' << kPlayUsage;
    return kBadCommandLine;
  }
  if (options.help) {
    out << kPlayUsage;
    return kOk;
  }

  // Seeded ahead of loading and play, so random draws from here on follow from the given seed.
  Engine::Random::InitState(options.seed);
  Engine::AssetDatabase assets(ResolveAssetRoot(line.assetRoot));
  Engine::LoadReport report;
  if (!assets.LoadAll(report, false)) {
    err << report.Format() << '\n' << kPrefix << "the assets in " << assets.Root().string() << " have problems\n";
    return kFailed;
  }
  const std::vector<std::string>& scenes = assets.Settings().scenes;
  std::string scene;
  // The name is checked before a window opens. A name the project does not list is a mistake in
  // the command line, while a project without scenes is a failure of the assets, hence the
  // different statuses.
  if (options.scene) {
    if (std::find(scenes.begin(), scenes.end(), *options.scene) == scenes.end()) {
      err << kPrefix << "--scene: no scene \"" << *options.scene << "\" in the build\n";
      return kBadCommandLine;
    }
    scene = *options.scene;
  } else if (scenes.empty()) {
    err << kPrefix << "the project lists no scenes to start in\n";
    return kFailed;
  } else {
    scene = scenes.front();
  }

  // The window first: a machine without a display is told so before anything else happens.
  Engine::WindowOptions windowOptions;
  windowOptions.width = options.window[0];
  windowOptions.height = options.window[1];
  windowOptions.fullscreen = options.fullscreen;
  // A screenshot run shows its pictures to nobody, so it does not wait between them.
  windowOptions.paced = !options.screenshot;
  // Held until the function returns: the screen size is read for the script checks and again after
  // the run for the replay hint.
  Engine::Screen::Scope screen;
  Engine::WindowFailure failure = Engine::WindowFailure::None;
  std::unique_ptr<Engine::Window> window = Engine::Window::Open(windowOptions, failure, error);
  if (!window) {
    if (failure == Engine::WindowFailure::NoDisplay) {
      err << kPrefix << error << "; `cardduel headless` runs the game without a window\n";
    } else {
      err << kPrefix << error << '\n';
    }
    return kFailed;
  }
  // OpenGL needs a context, so the renderer is created after the window and, being declared later,
  // is destroyed before it.
  std::unique_ptr<Engine::Renderer> renderer = Engine::Renderer::Create(error);
  if (!renderer) {
    err << kPrefix << "no usable OpenGL 3.3 core context: " << error << '\n';
    return kFailed;
  }
  renderer->SetAssetRoot(assets.Root());

  Script script;
  if (options.script) {
    // The checks take the current screen size, so the script is loaded with the window already
    // open.
    ScriptChecks checks;
    checks.assets = &assets;
    checks.screenSize = Engine::Screen::Size();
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
  // The scope is given a reference to one of the two backends, so both are declared before it and
  // outlive it.
  Engine::HeadlessAudioBackend silent;
  Engine::AudioBackendScope audioScope(audio ? static_cast<Engine::AudioBackend&>(*audio) : silent);
  Engine::DesktopHapticsBackend haptics;
  Engine::HapticsBackendScope hapticsScope(haptics);

  // Opened before the run, so a file that cannot be written stops it before anything is played.
  std::ofstream traceFile;
  if (options.trace) {
    traceFile.open(*options.trace, std::ios::binary | std::ios::trunc);
    if (!traceFile) {
      err << kPrefix << "cannot write the trace to " << *options.trace << ": " << std::strerror(errno) << '\n';
      return kFailed;
    }
  }
  std::ofstream recordFile;
  if (options.record) {
    recordFile.open(*options.record, std::ios::binary | std::ios::trunc);
    if (!recordFile) {
      err << kPrefix << "cannot write the recording to " << *options.record << ": " << std::strerror(errno) << '\n';
      return kFailed;
    }
  }

  // These outlive the block below. Its end destroys the recorder, the host and the trace session
  // before the files are closed and checked.
  int status = kOk;
  std::int64_t framesRun = 0;
  std::size_t recorded = 0;
  {
    // Without --trace the lines go nowhere; the session is there so that the run is the same.
    std::optional<Engine::TraceSession> session;
    // Declared before the host, so the session is still there while the host is being destroyed.
    if (options.trace) session.emplace(traceFile);
    if (options.trace) {
      Engine::Trace::Write("run.start", {{"scene", scene}, {"seed", options.seed}, {"steps", script.steps.size()}});
    }
    GameHostSettings settings;
    settings.assets = &assets;
    // A screenshot, like a headless run, never touches the player's save unless asked to.
    if (!options.screenshot || line.savePath) settings.savePath = Engine::ResolveSavePath(line.savePath);
    settings.startup = InstallGameStartup;
    settings.startScene = scene;
    settings.traceEngine = options.trace.has_value();
    GameHost host(std::move(settings));
    Engine::Runtime& runtime = host.Runtime();
    const Engine::AsyncOperation* start = &host.StartScene();

    ScriptPlayer player(script, [&err](const std::string& message) { err << message << '\n'; });
    Engine::Input& input = Engine::Input::Current();
    // Subscribed before the first frame of the loop. Declared after the host, it also unsubscribes
    // before the host is destroyed.
    std::optional<InputRecorder> recorder;
    if (options.record) recorder.emplace(input);
    Engine::Disposable feed;
    if (!script.steps.empty()) {
      // Hands over the steps that are due by game time, not by the clock on the wall, so drawing
      // speed does not shift them. The lambda refers to `player`, so the feed is disposed of
      // before that goes.
      feed = input.AddFeed([&player, &input] { player.RunDue(input, Engine::Time::GameTime()); });
    }

    Engine::FramePacer pacer;
    std::vector<Engine::PointerEvent> pointers;
    pointers.reserve(64);
    Engine::RenderOverlay overlay;
    double last = Engine::Window::Now();
    // If the start scene failed to load, the loop is skipped and the failure reported after it.
    while (start->Succeeded()) {
      pointers.clear();
      window->PollEvents(pointers);
      if (window->QuitRequested()) break;
      const Engine::WindowMetrics& metrics = window->Metrics();
      if (options.screenshot) {
        // As fast as it renders, one frame per picture, the player's input left out.
        runtime.Frame(pacer.Step());
        ++framesRun;
        renderer->Render(runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, overlay);
        // The count has already gone up, so with --frames 3 the third pass draws the third frame,
        // reads it back, writes it and leaves without presenting it.
        if (framesRun >= *options.frames) {
          std::vector<std::uint8_t> pixels;
          renderer->ReadPixels(metrics.drawableWidth, metrics.drawableHeight, pixels);
          if (!Engine::WritePng(*options.screenshot, metrics.drawableWidth, metrics.drawableHeight, pixels, error)) {
            err << kPrefix << error << '\n';
            status = kFailed;
          }
          break;
        }
        window->Present();
        continue;
      }
      if (window->Hidden()) {
        // Minimised: nothing to draw, so sleep on the event queue and let no time build up.
        window->WaitForEvent(250);
        pacer.Reset();
        last = Engine::Window::Now();
        continue;
      }
      overlay.paused = window->Paused();
      const double now = Engine::Window::Now();
      overlay.cameraOffset = haptics.CameraOffset(now);
      int frames = 0;
      // While paused, the polled pointers are dropped and no frame runs, but the picture is still
      // drawn. Resetting the pacer keeps the pause from being made up in frames afterwards.
      if (overlay.paused) {
        pacer.Reset();
      } else {
        // Queued ahead of the frames this pass runs.
        for (const Engine::PointerEvent& pointer : pointers) {
          switch (pointer.phase) {
            case Engine::PointerEvent::Phase::Down:
              input.QueueFingerDown(pointer.position, pointer.finger);
              break;
            case Engine::PointerEvent::Phase::Move:
              input.QueueFingerMove(pointer.position, pointer.finger);
              break;
            case Engine::PointerEvent::Phase::Up:
              input.QueueFingerUp(pointer.position, pointer.finger);
              break;
          }
        }
        // Turns the time since the last pass into a number of fixed steps. With 0 the same state
        // is drawn again; with 3 the game moves on three frames before one picture is drawn.
        frames = pacer.Advance(now - last);
      }
      last = now;
      for (int i = 0; i < frames; ++i) runtime.Frame(pacer.Step());
      framesRun += frames;
      renderer->Render(runtime.Scenes(), metrics.drawableWidth, metrics.drawableHeight, overlay);
      // `framesRun` already includes this pass. Without a callback the test is skipped; a false
      // result leaves before the picture is presented.
      if (onDrawn && !onDrawn(PlayPicture{*window, runtime, *renderer, overlay.paused, framesRun})) break;
      window->Present();
      if (overlay.paused) {
        window->WaitForEvent(50);  // a still picture needs no busy loop
        last = Engine::Window::Now();  // nor does the wait count once the game goes on
      }
    }
    if (!start->Succeeded()) {
      err << kPrefix << "the scene \"" << scene << "\" could not be loaded\n";
      status = kFailed;
    }
    // Removed while the player and the input it refers to still exist.
    feed.Dispose();
    // The save is committed as it is written, so closing needs nothing but taking scenes down.
    host.Quit();
    // A window may be closed before the script is through, so steps left over are reported just
    // for a run of fixed length. This comes before the failures are read for the status and the
    // trace.
    if (options.screenshot) player.ReportUnrun();
    if (player.Failures() > 0) status = kFailed;
    if (options.trace) {
      // Written after Quit, so it follows whatever is traced while the scenes are taken down.
      Engine::Trace::Write("run.end", {{"errors", player.Failures()}});
      Engine::Trace::Flush();
    }
    if (recorder) {
      recordFile << recorder->Script();
      recorded = recorder->Steps();
    }
  }
  if (options.record) {
    recordFile.close();
    // Output is buffered, so a full disk may show only when the last of it is flushed; the state
    // is therefore read after closing.
    if (recordFile.fail()) {
      err << kPrefix << "could not write all of the recording to " << *options.record << '\n';
      return kFailed;
    }
    // The replay needs the same seed, frame count and screen size as this run, so the hint spells
    // out all three.
    const Engine::Vector2 size = Engine::Screen::Size();
    out << "recorded " << recorded << (recorded == 1 ? " finger event" : " finger events") << " in " << framesRun
        << " frames; replay with: cardduel headless --script " << *options.record << " --seed " << options.seed
        << " --frames " << framesRun << " --screen " << size.x << "x" << size.y << '\n';
  }
  if (options.trace) {
    // The session that wrote here ended with the block above, so nothing more is added. As with
    // the recording, closing comes before the check.
    traceFile.close();
    if (traceFile.fail()) {
      err << kPrefix << "could not write all of the trace to " << *options.trace << '\n';
      return kFailed;
    }
  }
  return status;
}

}  // namespace App
